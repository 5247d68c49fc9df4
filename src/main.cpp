// Program entry.
#include <iostream>

int main() {
    std::cout << "Rubavec is being built; the game is not playable yet.\n";
    return 0;
}
