#include "KeptChoices.h"

#include "FormCommands.h"

namespace {

// Switches are kept as "true" or "false", as QSettings keeps a bool.
bool Read_Switch(const ChoiceStore& store, const std::string& name)
{
    const std::optional<std::string> text = store.Read(name);
    if (!text)
        return false;
    if (*text == "true")
        return true;
    // A number, as an older window kept a switch in the registry: on unless 0.
    const bool number =
        !text->empty() && text->find_first_not_of("0123456789") == std::string::npos;
    return number && text->find_first_not_of('0') != std::string::npos;
}

}  // namespace

LoadChoices Kept_Load_Choices(const ChoiceStore& store)
{
    LoadChoices choices;
    choices.FromPicture = Read_Switch(store, "TransparentFromPicture");
    choices.Fit = Read_Switch(store, "FitOnLoad");
    choices.FitSize = store.Read("FitSize").value_or(FormCommands::Offered_Fit_Sizes().front());
    choices.Dither = Read_Switch(store, "DitherOnLoad");
    return choices;
}

void Keep_Load_Choices(ChoiceStore& store, const LoadChoices& choices)
{
    const auto text = [](bool on) { return on ? "true" : "false"; };
    store.Write("TransparentFromPicture", text(choices.FromPicture));
    store.Write("FitOnLoad", text(choices.Fit));
    store.Write("FitSize", choices.FitSize);
    store.Write("DitherOnLoad", text(choices.Dither));
}
