/*
 * Installs the process-wide SIGPIPE handler, with SA_RESTART so that restartable calls it
 * interrupts resume instead of failing with EINTR.
 */
#include "app/broken_pipe.h"

#include <signal.h>

namespace app {

namespace {

void on_broken_pipe(int) {}

}  // namespace

void survive_broken_pipes() {
    struct sigaction action{};
    action.sa_handler = on_broken_pipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace app
