#include "console/app.h"

int main(int argc, char** argv) { zembrova::end_process(zembrova::run_console(argc, argv)); }

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only. When a TLS handshake fails, OpenSSL state that gRPC's threads still hold
// as the process ends is reported now and then as a leak; it is neither the console's memory nor
// its to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }
// Without this, a run that used the suppression lists it on standard error, after the console's
// own output.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
