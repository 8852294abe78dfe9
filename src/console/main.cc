// Placeholder entry point; the program entry is being written.
int main() { return 0; }
