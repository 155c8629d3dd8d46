// Stands in for the Palm Desktop's install tool. It fails when asked to, so that the caller's report can be seen.

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* log = std::getenv("CVN_INSTAPP_LOG");
    if (!log) return 2;
    std::FILE* out = std::fopen(log, "a");
    if (!out) return 2;
    for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    const char* fail = std::getenv("CVN_INSTAPP_FAIL");
    return fail && std::strcmp(fail, "1") == 0 ? 1 : 0;
}
