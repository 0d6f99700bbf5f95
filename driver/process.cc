// What the process's start and end decide the same way on every system.
#include "driver/process.h"

namespace lumafix {

bool ConsoleClosesWithTheProgram(unsigned console_processes,
                                 bool window_shown) {
  return console_processes == 1 && window_shown;
}

}  // namespace lumafix
