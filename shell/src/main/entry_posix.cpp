// The process entry. The program takes no command-line arguments: argv is never read.
#include "main/process_entry.h"

int main() {
  return lumeta::process_entry();
}
