// What the layer reports of effects that leave no trace to look at (a bell
// rings and is gone). Tests install an observer; the program installs none.
#pragma once

#include "types.h"

class TPlatformObserver {
public:
    virtual ~TPlatformObserver() = default;
    virtual void Beeped(UINT type) = 0;
};

void SetPlatformObserver(TPlatformObserver* observer);  // null: none
