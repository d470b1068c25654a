#pragma once

// What our JACK test clients share: opening a client on a server that may still be starting,
// and waiting for a condition with a timeout.

#include <jack/jack.h>

#include <chrono>
#include <functional>
#include <thread>

namespace wexojack
{
inline jack_client_t* openClient (const char* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) // the server may still be starting
    {
        jack_status_t status;
        if (auto* c = jack_client_open (name, JackNoStartServer, &status))
            return c;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return nullptr;
}

// Polls `cond` every 5 ms until it holds (true) or `seconds` have passed (false).
inline bool waitFor (const std::function<bool()>& cond, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (! cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace wexojack
