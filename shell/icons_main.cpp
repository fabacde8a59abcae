// Writes the icon theme's PNG files at build time, from the same pixel art
// and code as a registration: quarn-icons DATADIR.
#include <cstdio>
#include <string>

#include "shell/FileAssociation.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: quarn-icons DATADIR\n", stderr);
        return 2;
    }
    std::string error;
    if (!quarn::WriteAssociationIcons(argv[1], error)) {
        std::fprintf(stderr, "quarn-icons: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
