/*
 * Declares text accessors with the same namespace and signature as those KG_TEXT generates in
 * Localisation.h, so a caller compiles the same way with either header. There are no bodies here:
 * the program links only if each accessor that is called is defined elsewhere. Repeating a
 * declaration is legal in C++, so both headers may be included together as long as the signatures
 * stay equal.
 */
#pragma once
// Temporary declarations of the interface texts the main window and the menu bar use,
// until the Localisation module is merged: each answers its French default.

#include <QString>

namespace Localisation {

QString Menu_Fichier();
QString Menu_Edit();
QString Menu_EditCut();
QString Menu_EditCopy();
QString Menu_EditPaste();
QString Menu_EditClear();
QString Menu_EditSelectAll();
QString Menu_Preferences_ItemText();
QString Menu_Window();
QString Menu_WinTteFenPplan();
QString Menu_Close();
QString Menu_WinLog();
QString Menu_Aide();
QString Menu_AideAide();
QString Menu_AppleApropos();
QString Menu_AppleVMaJ();
QString Panel_Messages();
QString Panel_Filtres();
// One text holds all the headings, separated by TABs: the default has 12 TABs and so 13 headings.
// A translation must keep that number.
QString Messages_Liste_TitreCol();
QString Btn_Relever();
QString Btn_Purger();
QString Btn_Arreter();
QString Btn_Bloquer_Inc();
QString Btn_Tt_Laiss_Pass();
QString Btn_Tt_Bloquer();
QString Btn_Verif_liste();
QString Btn_SelectApp();
QString Txt_Deconnecte();
QString Txt_Attente();
QString StText_WordBlock();
QString StText_WordPass();
QString StText_ChargLes();
QString StText_PremLignes();
QString StText_PeriodRelAuto();
QString StText_Mn();
QString StText_CtrlFiltInv();
QString ChBoxVerifDest();
QString ChBoxAutoRel();
QString ChBoxAutoPurg();
QString ChBoxRelApPurge();
QString ChBoxLappApPurge();
QString Btn_Relever_HT();
QString Btn_Purger_HT();
QString Btn_Bloquer_Inc_HT();
QString Btn_Tt_Laiss_Pass_HT();
QString Btn_Tt_Bloquer_HT();
QString Btn_Verif_liste_HT();
QString BevBtn_Touch_HT();
QString BevButtPassBloqPlus_HT();
QString BevButtPassBloqMoins_HT();
QString ChBoxVerifDest_HT();
QString ChBoxAutoRel_HT();
QString ChBoxAutoPurg_HT();
QString ChBoxRelApPurge_HT();
QString BevBtn_RepOutApp_HT();
QString BevBtn_RepInApp_HT();
QString PopupTtEdF_HT();
QString PopupTtList_HT();
QString BevBtn_Details_HT();
QString BevBtn_CpteMess_HT();
QString Btn_AffLog_HT();
QString BevBtn_Connect_HT();

}  // namespace Localisation
