#pragma once

namespace quorin::ui::hosting {
class QuorinApplication;
}

namespace quorin::ui::updates::UpdateStartup {

// Creates the run's update service when this copy is updated from here and hands it to the context; the
// first check follows once start-up has finished, and when the application has exited the prepared
// installer (if any) is started. Call once, when the main window has been built.
void Attach(hosting::QuorinApplication &application);

} // namespace quorin::ui::updates::UpdateStartup
