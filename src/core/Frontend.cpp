/*
 * Gives each front-end enumeration a fixed text name; a value that no case returns for falls
 * through to the text of the enumeration's last member.
 */
#include "core/Frontend.h"

namespace kestrava {

std::string_view toString(Buttons buttons)
{
    // Any value but Ok names the two-button box.
    return buttons == Buttons::Ok ? "OK" : "OKCancel";
}

std::string_view toString(OutputView view)
{
    switch (view) {
    case OutputView::PlumeGrid: return "plume-grid";
    case OutputView::Profile: return "profile";
    case OutputView::BatchResults: break;
    }
    return "batch-results";
}

std::string_view toString(Icon icon)
{
    switch (icon) {
    case Icon::Information: return "information";
    case Icon::Warning: return "warning";
    case Icon::Error: return "error";
    case Icon::None: break;
    }
    return "none";
}

}  // namespace kestrava
