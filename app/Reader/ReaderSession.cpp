// The ribbon state of the reader.

#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/WorkspaceStateStore.h"

namespace lumivelle {

void ReaderPageViewModel::LoadRibbon()
{
    if (const std::optional<reader::RibbonState> stored = m_state->LoadRibbon()) {
        SetRibbonTab(stored->Tab);
        SetRibbonCollapsed(stored->Collapsed);
    }
    // Set last, and also when nothing was stored, so saving starts only after the stored values
    // are applied.
    m_ribbonLoaded = true;
}

void ReaderPageViewModel::SaveRibbon()
{
    // Keeps the initial values from overwriting the stored ones.
    if (!m_ribbonLoaded) {
        return;
    }
    m_state->SaveRibbon(reader::RibbonState {m_ribbonTab, m_ribbonCollapsed});
}

} // namespace lumivelle
