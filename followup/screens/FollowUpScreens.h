#pragma once
// Screens the overview opens that live outside this layer's first screens.

namespace followup {

// The pending-orders report of the overview's current choices.
void showFollowUpReport();
// The register of the companies' reminder levels.
void showReminderLevels();

} // namespace followup
