#include <cstdio>

int main() {
    std::fprintf(stderr, "usage: scopeline-cli info FILE [--json]\n");
    return 2;
}
