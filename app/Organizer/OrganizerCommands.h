#pragma once

#include "ui/commands/FeatureController.h"

namespace lumivelle::organizer {

class OrganizerPageViewModel;

// The organizer page's commands, each declared once with its key and enabling rule: the page exposes
// them to its view by name ("rotateRightCommand"). They act on the page's own cards, so none is offered
// in the palette (which offers going to the page instead); the keys are the page's while its view has
// the focus. Every command that changes cards, writes or applies page edits is off while the page is
// busy. A child of the page.
class OrganizerCommands : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    explicit OrganizerCommands(OrganizerPageViewModel &page);
};

} // namespace lumivelle::organizer
