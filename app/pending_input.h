#pragma once

namespace kestrova {

// Drops the user input (mouse buttons and moves, keys, wheel, touch, drops) that waits to be delivered,
// and delivers every other pending event as usual. Called when a call that blocked the window
// ends, so that clicks and keys made meanwhile are not replayed on the window as it is now.
void drop_pending_input();

} // namespace kestrova
