#pragma once

// The items of the action panels' pop-up menu. They use no page of their
// own: each acts on the active rule and the page that shows it, at the
// position the last press on an action panel chose (ADFSelectedAction for
// Edit and Insert, ADFPopUpSelectedAction for the others).
void ADFPanelPopUpEditEnterClick();
void ADFPanelPopUpDeleteClick();
void ADFPanelPopUpCopyClick();
void ADFPanelPopUpPasteClick();
void ADFPanelPopUpInsertClick();
