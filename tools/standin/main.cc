// Placeholder; the stand-in server is being written.
int main() { return 0; }
