#pragma once
// The window's choices kept in the user's registry (HKCU\Software\Gridmosa).

#include "KeptChoices.h"

class RegistryChoiceStore : public ChoiceStore {
public:
    std::optional<std::string> Read(const std::string& name) const override;
    void Write(const std::string& name, const std::string& text) override;
};
