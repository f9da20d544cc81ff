// The application: builds the main frame with the view as its client.
#pragma once

#include "platform/platform.h"

class TZandrel : public TApplication {
public:
    TZandrel();
    ~TZandrel() override;

    void InitMainWindow() override;
};
