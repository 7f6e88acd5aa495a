#pragma once

#include <functional>

// The date-and-time dialog (ACERTAHORA) and its twin, the clear dialog
// (ZERARPAINEL). The operator ticks panels and "Confirmar" starts the
// date-and-time run or the clear run on them; each ticked panel's status
// label beside its check box shows every step of the run as it happens. A
// dialog starts one run per opening: afterwards only "Sair" is enabled.
//
// Both dialogs are made from one table of controls by one loop; what tells
// the twins apart is one row each of a second table. Nothing of a dialog is
// stored: ticks, statuses and an edited date or time end with it, and every
// table is closed when it has ended.
namespace ui {

// Each shows its dialog modally, owned by the main window, and returns when
// it has ended.
void ACERTAHORA();
void ZERARPAINEL();

// Test-only: called at the end of every status a run shows, after the
// panel's status label has been painted and before the run goes on. An empty
// function removes it.
void setStatusObserverForTests(std::function<void(int panel)> observer);

} // namespace ui
