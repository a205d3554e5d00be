// The loader's floor for start-up: a program that does nothing, linked to the very shared
// libraries `police` is (bench/CMakeLists.txt), so starting it costs what loading them costs.
int main() {
    return 0;
}
