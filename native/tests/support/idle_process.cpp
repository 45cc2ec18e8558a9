// Waits until it is killed, whatever its arguments.
#include <unistd.h>

int main() {
  for (;;) ::pause();
}
