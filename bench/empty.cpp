// SPDX-License-Identifier: MIT
// The start-up reference: a C++ program that writes one line.
#include <iostream>

int main() {
  std::cout << "What is the question?" << std::endl;
}
