// A page heard through the sound card, with ALSA.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio/render.h"

namespace tool {

class Player {
public:
    // Throws Error for a device that cannot be had: missing, busy, refused.
    Player(const std::string& device, int rate);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays `sound` for `seconds`, or until Ctrl+C when none. Returns false
    // when Ctrl+C stopped it, what was still to play dropped.
    bool Play(const BoardSound& sound, std::optional<double> seconds);

private:
    struct Device;
    std::unique_ptr<Device> Card;
};

}  // namespace tool
