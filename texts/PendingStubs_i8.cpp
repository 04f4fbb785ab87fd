// Temporary French defaults; replaced by the Localisation module at merge.

#include "texts/PendingLocalisation_i8.h"

namespace Localisation {

// Supplies the French wording for menus, panels, buttons, field labels, check boxes and longer
// help messages. Each function takes no argument, keeps no state and returns its own fixed
// QString, so calls can come in any order and cannot fail. QStringLiteral lays the UTF-16 data out
// at compile time, which means the accents and symbols survive only if the compiler reads the
// source as UTF-8. Every literal begins with ‡, and that mark is part of the returned value: it
// counts in length and comparisons, and it is displayed unless a caller removes it.
QString Menu_Fichier() { return QStringLiteral("‡Fichier"); }
QString Menu_Edit() { return QStringLiteral("‡Édition"); }
QString Menu_EditCut() { return QStringLiteral("‡Couper"); }
QString Menu_EditCopy() { return QStringLiteral("‡Copier"); }
QString Menu_EditPaste() { return QStringLiteral("‡Coller"); }
QString Menu_EditClear() { return QStringLiteral("‡Effacer"); }
QString Menu_EditSelectAll() { return QStringLiteral("‡Tout sélectionner"); }
QString Menu_Preferences_ItemText() { return QStringLiteral("‡Préférences…"); }
QString Menu_Window() { return QStringLiteral("‡Fenêtre"); }
QString Menu_WinTteFenPplan() { return QStringLiteral("‡Tout ramener au premier plan"); }
QString Menu_Close() { return QStringLiteral("‡Fermer"); }
QString Menu_WinLog() { return QStringLiteral("‡Journal"); }
QString Menu_Aide() { return QStringLiteral("‡Aide"); }
// The application name is typed into the literal here and again in Menu_AppleApropos(), so
// renaming it means editing both.
QString Menu_AideAide() { return QStringLiteral("‡Aide Kestrelgate"); }
QString Menu_AppleApropos() { return QStringLiteral("‡À propos de Kestrelgate"); }
QString Menu_AppleVMaJ() { return QStringLiteral("‡Vérifier les mises à jour…"); }
QString Panel_Messages() { return QStringLiteral("‡Messages"); }
QString Panel_Filtres() { return QStringLiteral("‡Filtres"); }
// One string carries a whole row of column titles separated by tabs. Splitting on \t gives 13
// pieces, indexes 0 to 12: "‡•" is 0, "No" is 1, "Taille" is 7, and the titles "9" to "12" equal
// their own zero-based index. Adding or dropping a tab shifts every title after it.
QString Messages_Liste_TitreCol() { return QStringLiteral("‡•\tNo\tID\tCpte\tDe\tObjet\tDate\tTaille\tԎ\t9\t10\t11\t12"); }
QString Btn_Relever() { return QStringLiteral("‡Relever"); }
QString Btn_Purger() { return QStringLiteral("‡Purger"); }
QString Btn_Arreter() { return QStringLiteral("‡Arrêter"); }
QString Btn_Bloquer_Inc() { return QStringLiteral("‡Bloquer Inconnus"); }
QString Btn_Tt_Laiss_Pass() { return QStringLiteral("‡Tout Laisser Passer"); }
QString Btn_Tt_Bloquer() { return QStringLiteral("‡Tout Bloquer"); }
QString Btn_Verif_liste() { return QStringLiteral("‡Vérifier la liste"); }
QString Btn_SelectApp() { return QStringLiteral("‡Choisir Application"); }
QString Txt_Deconnecte() { return QStringLiteral("‡Déconnecté"); }
// The ellipsis is the single character U+2026, so the string is two characters long and does not
// match one written with three full stops.
QString Txt_Attente() { return QStringLiteral("‡…"); }
QString StText_WordBlock() { return QStringLiteral("‡Mots à bloquer :"); }
QString StText_WordPass() { return QStringLiteral("‡Mots à laisser passer :"); }
// First half of a sentence that StText_PremLignes() finishes, with room for a number between them:
// "Charger les", 20, "premières lignes du message". Reword the two together.
QString StText_ChargLes() { return QStringLiteral("‡Charger les"); }
QString StText_PremLignes() { return QStringLiteral("‡premières lignes du message"); }
// Also a fragment: the interval goes between this and StText_Mn(), as in "toutes les 5 mn".
QString StText_PeriodRelAuto() { return QStringLiteral("‡toutes les"); }
QString StText_Mn() { return QStringLiteral("‡mn"); }
// The \n splits the explanation from the key hint. Qt on macOS reports ⌘ as Qt::ControlModifier by
// default, which matters when matching this hint to key handling.
QString StText_CtrlFiltInv() { return QStringLiteral("‡La fenêtre est trop petite pour afficher le contenu de ce panneau, il suffit de la ré-agrandir.\nMaintenir appuyée la touche ⌘ lors du redimensionnement de la fenêtre afin d'obtenir la taille minimale conservant ce contenu visible."); }
QString ChBoxVerifDest() { return QStringLiteral("‡Vérifier Destinataires"); }
QString ChBoxAutoRel() { return QStringLiteral("‡Relever messages auto"); }
QString ChBoxAutoPurg() { return QStringLiteral("‡Purger messages auto"); }
QString ChBoxRelApPurge() { return QStringLiteral("‡Relever après purge"); }
QString ChBoxLappApPurge() { return QStringLiteral("‡Lancer après purge"); }
QString Btn_Relever_HT() { return QStringLiteral("‡Relève le courrier de vos comptes inclus, menu contextuel pour un compte particulier"); }
QString Btn_Purger_HT() { return QStringLiteral("‡Tous les messages ayant un point rouge seront effacés du serveur"); }
// The key is spelled out as plain text here and in the next three messages, so changing a shortcut
// elsewhere does not update them.
QString Btn_Bloquer_Inc_HT() { return QStringLiteral("‡Sélectionner un message dans la liste et presser ⇧ - B"); }
QString Btn_Tt_Laiss_Pass_HT() { return QStringLiteral("‡Sélectionner un message dans la liste et presser ⇧ - flèche gauche"); }
QString Btn_Tt_Bloquer_HT() { return QStringLiteral("‡Sélectionner un message dans la liste et presser ⇧ - flèche droite"); }
QString Btn_Verif_liste_HT() { return QStringLiteral("‡Sélectionner un message dans la liste et presser ⇧ - V"); }
QString BevBtn_Touch_HT() { return QStringLiteral("‡(⇧ pour tous)"); }
// Same ⌘ and ⌥ click as in BevButtPassBloqMoins_HT(), but this text promises sorting while that
// one promises removal of duplicate words, so the two must not be swapped.
QString BevButtPassBloqPlus_HT() { return QStringLiteral("‡Cliquez tout en appuyant sur les touches ⌘ et ⌥ pour trier la liste"); }
QString BevButtPassBloqMoins_HT() { return QStringLiteral("‡Cliquez tout en appuyant sur les touches ⌘ et ⌥ pour éliminer les mots en double de la liste"); }
QString ChBoxVerifDest_HT() { return QStringLiteral("‡Si votre adresse n'est pas dans les destinataires, l'email sera considéré comme spam"); }
// The … is literal text, not a %1 marker, so QString::arg() has nowhere to insert the actual
// number of minutes.
QString ChBoxAutoRel_HT() { return QStringLiteral("‡Les messages seront automatiquement relevés toutes les … minutes"); }
QString ChBoxAutoPurg_HT() { return QStringLiteral("‡ATTENTION ! Les messages seront automatiquement purgés après chaque relevé automatique"); }
QString ChBoxRelApPurge_HT() { return QStringLiteral("‡Les messages seront automatiquement relevés après chaque purge"); }
QString BevBtn_RepOutApp_HT() { return QStringLiteral("‡Répondre au message sélectionné depuis le logiciel de messagerie par défaut (Presser la touche ⌥ tout en cliquant pour répondre à tous)"); }
// Two gestures share ⌥: alone it means reply to all, with ⌘ it means reset the column widths. Code
// honouring this text has to test for the pair before testing for ⌥ alone.
QString BevBtn_RepInApp_HT() { return QStringLiteral("‡Répondre au message sélectionné (Presser la touche ⌥ tout en cliquant pour répondre à tous)\n(⌘ et ⌥ clic pour remettre les largeurs de colonnes par défaut)"); }
QString PopupTtEdF_HT() { return QStringLiteral("‡Taille du texte des champs"); }
QString PopupTtList_HT() { return QStringLiteral("‡Taille du texte des listes"); }
QString BevBtn_Details_HT() { return QStringLiteral("‡Affiche la fenêtre de vérifications"); }
QString BevBtn_CpteMess_HT() { return QStringLiteral("‡Affiche la fenêtre des comptes,\rcochez la case à cocher des préférences afin que cette fenêtre soit tout le temps visible (reste au premier plan même si une autre application est active)"); }
// Names both actions, so the same text fits whether the log is shown or hidden.
QString Btn_AffLog_HT() { return QStringLiteral("‡Afficher/Masquer journal"); }
QString BevBtn_Connect_HT() { return QStringLiteral("‡Affiche la fenêtre de connexion"); }

}  // namespace Localisation
