// A process that loads the module and ends without unloading it, with no application object:
// the module's finalisers then run after the process's own statics are gone, and must still end cleanly.
#include <dlfcn.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || !dlopen(argv[1], RTLD_NOW)) {
        std::fprintf(stderr, "cannot load the module: %s\n", argc < 2 ? "no path" : dlerror());
        return 2;
    }
    return 0;
}
