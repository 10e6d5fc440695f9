#pragma once
// A label with the player's name, shown in capitals.
#include "platform/ui.h"

class NameMAnager : public engine::ComponentOf<NameMAnager> {
public:
    engine::Text* Text = nullptr;

    void awake() override;
    void update() override;

private:
    engine::CapitalLabel capitals_;
};
