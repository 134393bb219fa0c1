#pragma once
// Screens the overview opens that live outside this layer's first screens.

namespace followup {

class OverviewSelection;

// The pending-orders report of the overview's current choices.
void showFollowUpReport(OverviewSelection& selection);
// The register of the companies' reminder levels.
void showReminderLevels();

} // namespace followup
