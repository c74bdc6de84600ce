#pragma once
// The window's choices kept in the user's QSettings ("Gridmosa").

#include "KeptChoices.h"

class SettingsChoiceStore : public ChoiceStore {
public:
    std::optional<std::string> Read(const std::string& name) const override;
    void Write(const std::string& name, const std::string& text) override;
};
