#include <cstdio>
int main() { std::puts("wakeup"); return 0; }
