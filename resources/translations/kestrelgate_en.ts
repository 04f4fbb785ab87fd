<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>Localisation</name>
    <message>
        <source>Txt_Deconnecte</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Txt_TiretEsp</source>
        <translation> - </translation>
    </message>
    <message>
        <source>Txt_Prochain_releve_a</source>
        <translation>Next fetch at </translation>
    </message>
    <message>
        <source>Txt_Releve_a_ete_annule</source>
        <translation>Fetching the messages was cancelled</translation>
    </message>
    <message>
        <source>Txt_SuppMess_a_ete_annulee</source>
        <translation>Deleting the messages was cancelled</translation>
    </message>
    <message>
        <source>Txt_Pause</source>
        <translation>Pause…</translation>
    </message>
    <message>
        <source>Txt_Connexion_a</source>
        <translation>Connecting… to </translation>
    </message>
    <message>
        <source>Txt_ConnexAuthentif</source>
        <translation>Logging in… to </translation>
    </message>
    <message>
        <source>Txt_Connexion_etablie_avec</source>
        <translation>Connected to </translation>
    </message>
    <message>
        <source>Txt_message_sur_le_cpte</source>
        <translation> message(s) on the account </translation>
    </message>
    <message>
        <source>Txt_Recept_message</source>
        <translation>Fetching message(s) </translation>
    </message>
    <message>
        <source>Txt_Slash</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Txt_de_exped</source>
        <translation> from </translation>
    </message>
    <message>
        <source>Txt_Supp_mess_du_cpte</source>
        <translation>Deleting message(s) of the account </translation>
    </message>
    <message>
        <source>Txt_Supp_Message</source>
        <translation>Deleting message </translation>
    </message>
    <message>
        <source>Txt_Deconnexion_de</source>
        <translation>Disconnecting… from </translation>
    </message>
    <message>
        <source>Txt_Deconnecte_de</source>
        <translation>Disconnected from </translation>
    </message>
    <message>
        <source>Txt_QuitSansReponse</source>
        <translation>The server did not answer QUIT within 60 s: the deletions of this session may or may not have been made.</translation>
    </message>
    <message>
        <source>Txt_QuitSansReponseArret</source>
        <translation>Stopped before the server answered QUIT: the deletions of this session may or may not have been made.</translation>
    </message>
    <message>
        <source>Txt_PasDeReponse</source>
        <translation>No answer from </translation>
    </message>
    <message>
        <source>Txt_Erreur</source>
        <translation>Error </translation>
    </message>
    <message>
        <source>Txt_sur</source>
        <translation> on </translation>
    </message>
    <message>
        <source>Txt_Recept_en_cours</source>
        <translation>Fetching…</translation>
    </message>
    <message>
        <source>Txt_Supp_en_cours</source>
        <translation>Deleting…</translation>
    </message>
    <message>
        <source>Txt_Attente_Releve</source>
        <translation>Waiting for a fetch</translation>
    </message>
    <message>
        <source>Txt_message</source>
        <translation> message(s)</translation>
    </message>
    <message>
        <source>Txt_spam</source>
        <translation> spam</translation>
    </message>
    <message>
        <source>Txt_Attente</source>
        <translation>…</translation>
    </message>
    <message>
        <source>Txt_Date</source>
        <translation>Date: </translation>
    </message>
    <message>
        <source>Txt_Taille</source>
        <translation>Size: </translation>
    </message>
    <message>
        <source>Txt_octets</source>
        <translation> bytes</translation>
    </message>
    <message>
        <source>Txt_PiecesJointes</source>
        <translation>Attachments: </translation>
    </message>
    <message>
        <source>Txt_Aucune</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Txt_AucunObj</source>
        <translation>No subject</translation>
    </message>
    <message>
        <source>Txt_Re</source>
        <translation>Re: </translation>
    </message>
    <message>
        <source>Txt_CpteInclus</source>
        <translation>Included accounts</translation>
    </message>
    <message>
        <source>Txt_CpteTous</source>
        <translation>All accounts</translation>
    </message>
    <message>
        <source>Txt_Compte_par_defaut</source>
        <translation>Default account</translation>
    </message>
    <message>
        <source>Txt_SignatureDefaut</source>
        <translation>--&#10;Sent from Kestrelgate</translation>
    </message>
    <message>
        <source>Txt_Nouv_Cpte</source>
        <translation>New Account </translation>
    </message>
    <message>
        <source>Txt_PasDeMessASupp</source>
        <translation>There is no message to delete.</translation>
    </message>
    <message>
        <source>Txt_Pas_bon_email_a_eff</source>
        <translation>Something is wrong: this is not the right message to delete.</translation>
    </message>
    <message>
        <source>Txt_CpteActuel</source>
        <translation>Current account: </translation>
    </message>
    <message>
        <source>Txt_ImpoTrouvAppli</source>
        <translation>The application cannot be found.</translation>
    </message>
    <message>
        <source>Txt_AucuneAppliMail</source>
        <translation>No default mail application</translation>
    </message>
    <message>
        <source>Txt_ChoisirAppliMail</source>
        <translation>Choose one in your desktop's settings (default applications).</translation>
    </message>
    <message>
        <source>Txt_Message_erreur_serveur_sur_cpte</source>
        <translation>Error message from the server of the account “¿%”. Do you want to continue or stop?</translation>
    </message>
    <message>
        <source>Txt_Code_erreur</source>
        <translation>Error code </translation>
    </message>
    <message>
        <source>Txt_LaissezCochee</source>
        <translation>Leaving this box ticked is recommended.</translation>
    </message>
    <message>
        <source>Txt_ErrorOnLoad</source>
        <translation>Error while loading “¿%”.</translation>
    </message>
    <message>
        <source>Txt_ApplicVaQuitter</source>
        <translation>The application will quit.</translation>
    </message>
    <message>
        <source>Txt_ListeTropLongue</source>
        <translation>Only the first 32,767 words of “¿%” are read: a list holds no more. The others are kept in “¿%”.</translation>
    </message>
    <message>
        <source>Txt_ListeTropGrande</source>
        <translation>“¿%” cannot hold all its words: those that would take it past 16 MB are kept in “¿%”.</translation>
    </message>
    <message>
        <source>Txt_ComptesEnTrop</source>
        <translation>The preferences file holds more than 1,000 accounts: only the first 1,000 are read. The file as it was is kept in “¿%”.</translation>
    </message>
    <message>
        <source>Txt_PrefsLignesEcartees</source>
        <translation>Lines kept as they were read would take the preferences file past the 16 MB it may hold: they are taken out of it and kept in “¿%”.</translation>
    </message>
    <message>
        <source>Txt_PrefsTropGrandes</source>
        <translation>The preferences would take their file past the 16 MB it may hold: it stays as it was, and they are kept in “¿%”. Shorten a signature or remove accounts.</translation>
    </message>
    <message>
        <source>Txt_LireCeci</source>
        <translation>WARNING!&#13; &#13;Please note that if you click the Purge button, &#13; &#13;¿%.&#13; &#13;The same happens when the automatic purge is on.</translation>
    </message>
    <message>
        <source>Txt_AideNonDispo</source>
        <translation>Help is not available for ¿%.
Please read “¿%”.
 
This version was built for ¿% with ¿% on ¿%.</translation>
    </message>
    <message>
        <source>Txt_Ver_Nouv</source>
        <translation>A new update is available.</translation>
    </message>
    <message>
        <source>Txt_Ver_a_jour</source>
        <translation>This version is up to date.</translation>
    </message>
    <message>
        <source>Txt_Ver_MaJ_impo</source>
        <translation>The updates cannot be checked at the moment. Please check your internet connection or try again later.</translation>
    </message>
    <message>
        <source>Txt_Ver_DelaiDepasse</source>
        <translation>The server did not answer in time.</translation>
    </message>
    <message>
        <source>Txt_Ver_RepTropLongue</source>
        <translation>The reply is longer than ¿% bytes.</translation>
    </message>
    <message>
        <source>Txt_AdresseNonOuverte</source>
        <translation>The address “¿%” could not be opened.</translation>
    </message>
    <message>
        <source>Txt_ChoisirNavigateur</source>
        <translation>No application took it: choose a web browser and a mail application in your desktop's settings (default applications).</translation>
    </message>
    <message>
        <source>Txt_DossierNonOuvert</source>
        <translation>The folder “¿%” could not be opened.</translation>
    </message>
    <message>
        <source>Txt_ChoisirGestFichiers</source>
        <translation>No application took it: install or choose a file manager in your desktop's settings (default applications).</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansServeur</source>
        <translation>No outgoing server is set for this account: fill in “¿%” in Preferences.</translation>
    </message>
    <message>
        <source>Txt_Smtp_ReglageInvalide</source>
        <translation>A setting of this account's outgoing server (address, port, user name or password) cannot be used: correct it in “¿%” in Preferences.</translation>
    </message>
    <message>
        <source>Txt_Smtp_HorsProtocole</source>
        <translation>The outgoing server answered outside the SMTP protocol: check its address and port.</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansStartTls</source>
        <translation>The outgoing server does not accept STARTTLS; nothing was sent in clear. Choose the direct SSL/TLS mode or the port your provider gives.</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansIdentification</source>
        <translation>The outgoing server offers no login this program knows (PLAIN or LOGIN).</translation>
    </message>
    <message>
        <source>Txt_Smtp_AdresseInutilisable</source>
        <translation>An address of this message cannot be written in an SMTP command (a space, an accent or a special character): the message was not sent.</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansDestinataire</source>
        <translation>This message has no recipient: it was not sent.</translation>
    </message>
    <message>
        <source>Txt_Smtp_PeutEtreRecu</source>
        <translation>The outgoing server received the whole of this message but did not confirm that it took it: it may have stored it and will then deliver it. Before sending it again, check with the recipient that it has not arrived, or it may arrive twice.</translation>
    </message>
    <message>
        <source>Txt_Etes_vous_sur_supprimer_cpte</source>
        <translation>Are you sure you want to delete the account&#13;“¿%”?</translation>
    </message>
    <message>
        <source>Txt_Cpte_existe_Pas_cree</source>
        <translation>An account with this name already exists; the account was not created.</translation>
    </message>
    <message>
        <source>Txt_Cpte_existe_Pas_renomme</source>
        <translation>An account with this name already exists; the account was not renamed.</translation>
    </message>
    <message>
        <source>Txt_Vous_avez_entre_aucun_nom</source>
        <translation>You did not enter a name.</translation>
    </message>
    <message>
        <source>Txt_UtilTroussAcces</source>
        <translation>Use the keyring?</translation>
    </message>
    <message>
        <source>Txt_AlertLireIntKey</source>
        <translation>WARNING!&#13; &#13;The system keyring may ask you to unlock it so that your password can be read; allow it for this time only!</translation>
    </message>
    <message>
        <source>Txt_AucuneClefTrouvee</source>
        <translation>No key found.</translation>
    </message>
    <message>
        <source>Txt_EmailChamps_pas_valides</source>
        <translation>The e-mail address must be valid and the fields must not be empty; the changes will not be saved.
Continue without saving?</translation>
    </message>
    <message>
        <source>Txt_Params_changes_Annul_modif</source>
        <translation>The settings of the account “¿%” have changed, but an account with this user already exists; the changes will not be saved.&#13;Continue without saving?</translation>
    </message>
    <message>
        <source>Txt_Params_changes_Enreg_modif</source>
        <translation>The settings of the account “¿%” have changed. Do you want to save the changes?</translation>
    </message>
    <message>
        <source>Txt_CopierOuDeplPref</source>
        <translation>Do you want to move or copy the preferences folder?</translation>
    </message>
    <message>
        <source>Txt_EmailPasValide</source>
        <translation>The e-mail address “¿%” is not valid.</translation>
    </message>
    <message>
        <source>Txt_Pas_EmObjet</source>
        <translation>There is no subject.</translation>
    </message>
    <message>
        <source>Txt_PJqueFich</source>
        <translation>Only files are accepted as attachments.</translation>
    </message>
    <message>
        <source>Txt_Etes_vous_sur_supprimer_hist</source>
        <translation>Are you sure you want to delete the history?</translation>
    </message>
    <message>
        <source>Txt_CarRemplaces</source>
        <translation>Characters this encoding cannot hold, each written as “?”: ¿%</translation>
    </message>
    <message>
        <source>Txt_Rempl_Imposs</source>
        <translation>The file cannot be replaced!</translation>
    </message>
    <message>
        <source>Txt_AppPassWpasBon</source>
        <translation>This is not the right password, please try again.&#13;After a 3rd wrong attempt, Kestrelgate starts without the account passwords: they stay stored, and the launch password will be asked again at the next start.&#13;Next attempt no. </translation>
    </message>
    <message>
        <source>Txt_AppPassWRetenu</source>
        <translation>The launch password was not changed: the stored account passwords stay bound to the old one, which was not given at this start. Give the old launch password at the next start, then change it here; or first type the password of every account again, that of its POP3 server and that of its sending (SMTP) server if it has one.</translation>
    </message>
    <message>
        <source>Txt_AppPassWTrousseau</source>
        <translation>The launch password was not changed: the account passwords kept in the keyring could not be read at this start, and a new launch password would make them unreadable. Change it at a start where the keyring answers.</translation>
    </message>
    <message>
        <source>Txt_AppPassWIllisible</source>
        <translation>The launch password was not changed: the launch password line of the preferences file cannot be read, and the account passwords stored with it are kept as they are. First type the password of every account again, that of its POP3 server and that of its sending (SMTP) server if it has one, then change it here.</translation>
    </message>
    <message>
        <source>Txt_AppPassWSansElement</source>
        <translation>The launch password was not changed: the keyring answers, but it does not hold the item the account passwords are kept in (the keyring that held it is missing or was replaced). That item is left as it is: should it come back, a new launch password would make it unreadable. Change it at a start where the keyring holds that item again, or at the start that follows typing the password of every account again (POP3 and SMTP).</translation>
    </message>
    <message>
        <source>Txt_LancementIllisible</source>
        <translation>The launch password line of the preferences file is damaged and cannot be read: the account passwords stored with it cannot be recovered, and the accounts start without a password. They stay stored as they are.&#13;Type the password of every account again in the Preferences, that of its POP3 server and that of its sending (SMTP) server if it has one. Once they are all typed, before you quit Kestrelgate, a new launch line is stored and this message does not come back; then set your launch password again if you had one.</translation>
    </message>
    <message>
        <source>Txt_TrousseauSansElement</source>
        <translation>The account passwords kept in the keyring could not be read: the keyring answers, but it does not hold the item they are kept in (the keyring that held it is missing or was replaced). The accounts start without a password. That item is neither erased nor replaced; the passwords you type meanwhile are kept in the preferences file, and join the others at the first start where the item is back.</translation>
    </message>
    <message>
        <source>Txt_TrousseauRefuse</source>
        <translation>The keyring did not give the account passwords: it stayed locked (its unlocking was cancelled) or it refused to read them. These passwords stay stored in the keyring as they are, nothing is lost; but until then, the accounts cannot log in.&#13;To get them back, quit Kestrelgate, start it again and unlock the keyring when it asks. You can also type an account's password again in the Preferences: it is kept in the preferences file meanwhile, and joins the others at the first start where the keyring is unlocked.</translation>
    </message>
    <message>
        <source>Txt_TrousseauVerrouille</source>
        <translation>The keyring stayed locked (its unlocking was cancelled): it was not changed. The account passwords are kept in the preferences file meanwhile; nothing is lost.</translation>
    </message>
    <message>
        <source>Txt_TrousseauSansReponse</source>
        <translation>The keyring has not given the account passwords yet: its unlocking prompt is still open, unanswered. Answer it: the keyring is then unlocked, and the passwords come at the next start of Kestrelgate. They stay stored in the keyring as they are, nothing is lost; but until then, the accounts cannot log in.&#13;You can also type an account's password again in the Preferences: it is kept in the preferences file meanwhile, and joins the others at the first start where the keyring is unlocked.</translation>
    </message>
    <message>
        <source>Txt_TrousseauVerrouilleSansReponse</source>
        <translation>The keyring is still locked: its unlocking prompt is still open, unanswered, and the keyring was not changed. Answer it to unlock the keyring. The account passwords are kept in the preferences file meanwhile, and go into the keyring at the next start; nothing is lost.</translation>
    </message>
    <message>
        <source>Txt_TrousseauMuet</source>
        <translation>The keyring no longer answers (its service stopped, or does not answer): it was not changed. The account passwords are kept in the preferences file meanwhile; nothing is lost.</translation>
    </message>
    <message>
        <source>Txt_TrousseauMuetDemarrage</source>
        <translation>The keyring did not give the account passwords: it no longer answers (its service stopped, or does not answer). They stay stored in the keyring as they are, nothing is lost; but until then, the accounts cannot log in.&#13;To get them back, quit Kestrelgate and start it again once the keyring answers. You can also type an account's password again in the Preferences: it is kept in the preferences file meanwhile, and joins the others at the first start where the keyring answers.</translation>
    </message>
    <message>
        <source>Txt_TrousseauMuetRecherche</source>
        <translation>The keyring no longer answers (its service stopped, or does not answer): no password could be looked up in it.</translation>
    </message>
    <message>
        <source>Txt_PlacesTrousseauEcartees</source>
        <translation>The line of the preferences file that says where the account passwords stand in the keyring does not fit the accounts (it was edited by hand, or the file comes from an older copy): it is not followed. Each account got the password the keyring keeps for its login, where it keeps only one; nothing is erased or replaced.</translation>
    </message>
    <message>
        <source>Txt_PlacesTrousseauEcarteesSansTrousseau</source>
        <translation>The line of the preferences file that says where the account passwords stand in the keyring does not fit the accounts (it was edited by hand, or the file comes from an older copy): it is not followed. Each account got its own stored password wherever it can be told which one is its own; nothing is erased or replaced.</translation>
    </message>
    <message>
        <source>Txt_MotsDePasseARessaisir</source>
        <translation>The stored passwords of these accounts could not be given back to them: ¿%. These accounts are no longer in the order their passwords were stored in, and they have the same login as another account: the password of one could go to the server of the other. They stay stored as they are, nothing is erased; but these accounts start without a password.&#13;Type their passwords again in the Preferences: the incoming one (POP3) and the outgoing one (SMTP), as shown after each name. This message comes back at each start until then.</translation>
    </message>
    <message>
        <source>Txt_SelectApplic</source>
        <translation>Select an application:</translation>
    </message>
    <message>
        <source>Txt_SelectFichier</source>
        <translation>Select a file:</translation>
    </message>
    <message>
        <source>Txt_SelectDossSauv</source>
        <translation>Save the history as:</translation>
    </message>
    <message>
        <source>Menu_Fichier</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Menu_Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Menu_EditUndo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Menu_EditCut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Menu_EditCopy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Menu_EditPaste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Menu_EditClear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Menu_EditSelectAll</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Menu_Preferences_ItemText</source>
        <translation>Preferences…</translation>
    </message>
    <message>
        <source>Menu_Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Menu_WinTteFenPplan</source>
        <translation>Bring All to Front</translation>
    </message>
    <message>
        <source>Menu_Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Menu_WinLog</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Menu_Aide</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Menu_AideAide</source>
        <translation>Kestrelgate Help</translation>
    </message>
    <message>
        <source>Menu_AppleApropos</source>
        <translation>About Kestrelgate</translation>
    </message>
    <message>
        <source>Menu_AppleVMaJ</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>Prefs_Title</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>WinLog_Title</source>
        <translation>Deleted Messages</translation>
    </message>
    <message>
        <source>WinMess_Title</source>
        <translation>Send Message</translation>
    </message>
    <message>
        <source>Panel_Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Panel_Filtres</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>Messages_Liste_TitreCol</source>
        <translation>•	No.	ID	Acct	From	Subject	Date	Size	Ԏ	9	10	11	12</translation>
    </message>
    <message>
        <source>Infos_Texte</source>
        <translation>Kestrelgate deletes your unwanted mail directly on your provider's server, before your mail application downloads it, and does so for several accounts at once.
 
Messages are sorted with lists of words, the dictionaries. The “+” and “-” buttons add words to these lists or remove them; a word selected in the text of a message can be added with “+”.
 
 
Meaning of the dots:
• red: unwanted message;
• green: known message;
• grey: unknown message.
 
In the list, a double click changes the state of a message. The up and down arrow keys move through the list, the left and right arrow keys change the state, the space bar inverts it, the V key restores the default state and the B key blocks the unknown messages. The buttons and the coloured dot can be clicked too.
 
Every message with a red dot is deleted from the server.
Holding the Alt key while clicking a message shows its source (add the Meta key for the raw source, or for the message taken from its HTML code).
 
A right click in the text of a message follows its links. The Esc key stops the operation in progress.
 
 
We hope Kestrelgate saves you time and spares you many unwelcome messages.
The Kestrelgate developers
 
Your suggestions are welcome, and so are reports of anything that does not work as it should: write to us through the links of this window.
 
Kestrelgate keeps its preferences, word lists and history in the folder “org.kestrelgate.Kestrelgate Datas”, which it creates in your data folder (~/.local/share, or the one XDG_DATA_HOME names).
 
Kestrelgate is provided as is, without any warranty. Messages deleted on a server cannot be recovered: its authors cannot be held responsible for any loss of mail.
 
Thanks to everyone who tested Kestrelgate, to its translators and to the author of its icon.</translation>
    </message>
    <message>
        <source>Infos_StTextVersion</source>
        <translation>
(Alt-click to copy to the clipboard)</translation>
    </message>
    <message>
        <source>Infos_TitulaireDroits</source>
        <translation>© 2025 the Kestrelgate developers.</translation>
    </message>
    <message>
        <source>Infos_StTextCopRight</source>
        <translation> All rights reserved.</translation>
    </message>
    <message>
        <source>Btn_Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Btn_Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Btn_Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Btn_Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Btn_Continuer</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Btn_Recommencer</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Btn_Arreter</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Btn_Relever</source>
        <translation>Fetch</translation>
    </message>
    <message>
        <source>Btn_Purger</source>
        <translation>Purge</translation>
    </message>
    <message>
        <source>Btn_Afficher</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Btn_Bloquer_Inc</source>
        <translation>Block Unknown</translation>
    </message>
    <message>
        <source>Btn_Tt_Laiss_Pass</source>
        <translation>Let All Pass</translation>
    </message>
    <message>
        <source>Btn_Tt_Bloquer</source>
        <translation>Block All</translation>
    </message>
    <message>
        <source>Btn_Verif_liste</source>
        <translation>Check the List</translation>
    </message>
    <message>
        <source>Btn_SelectApp</source>
        <translation>Choose Application</translation>
    </message>
    <message>
        <source>Btn_Creer_Cpte</source>
        <translation>Create Account</translation>
    </message>
    <message>
        <source>Btn_Renomm_Cpte</source>
        <translation>Rename Account</translation>
    </message>
    <message>
        <source>Btn_Supp</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Btn_Enreg</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Btn_NePasEnreg</source>
        <translation>Don't Save</translation>
    </message>
    <message>
        <source>Btn_Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Btn_Deplacer</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>Btn_Uncheck</source>
        <translation>Untick</translation>
    </message>
    <message>
        <source>BevBtn_Smtp</source>
        <translation>Outgoing Server</translation>
    </message>
    <message>
        <source>Btn_LireAbout</source>
        <translation>Read About</translation>
    </message>
    <message>
        <source>Btn_FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Btn_SiteWeb</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Btn_Historic</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Btn_Envoyer</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Btn_EnregSs</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>StText_WordBlock</source>
        <translation>Words to block:</translation>
    </message>
    <message>
        <source>StText_WordPass</source>
        <translation>Words to let through:</translation>
    </message>
    <message>
        <source>StText_ChargLes</source>
        <translation>Load the</translation>
    </message>
    <message>
        <source>StText_PremLignes</source>
        <translation>first lines of the message</translation>
    </message>
    <message>
        <source>StText_PeriodRelAuto</source>
        <translation>every</translation>
    </message>
    <message>
        <source>StText_Mn</source>
        <translation>min</translation>
    </message>
    <message>
        <source>StText_CtrlFiltInv</source>
        <translation>The window is too small to show the content of this panel; just make it larger again.
Hold down the Ctrl key while resizing the window to get the smallest size that keeps this content visible.</translation>
    </message>
    <message>
        <source>StText_ParamMessag</source>
        <translation>Enter the settings of your mail accounts here.</translation>
    </message>
    <message>
        <source>StText_Compte</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>StText_EmailAdr</source>
        <translation>E-mail address:</translation>
    </message>
    <message>
        <source>StText_NomUser</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>StText_MotPass</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>StText_ServerIn</source>
        <translation>Incoming server:</translation>
    </message>
    <message>
        <source>StText_Port</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>StText_VolSfx</source>
        <translation>Sound effects:</translation>
    </message>
    <message>
        <source>StTextTriCol</source>
        <translation>Default sort column:</translation>
    </message>
    <message>
        <source>StText_AppPassW</source>
        <translation>Password asked at launch:</translation>
    </message>
    <message>
        <source>StText_ServerOut</source>
        <translation>Outgoing server:</translation>
    </message>
    <message>
        <source>StText_Signat</source>
        <translation>Signature:</translation>
    </message>
    <message>
        <source>StText_SaisirNomCpte</source>
        <translation>Enter the name of this account:</translation>
    </message>
    <message>
        <source>StText_GlissCptes</source>
        <translation>Drag the accounts into order.</translation>
    </message>
    <message>
        <source>StText_AppPass</source>
        <translation>Please enter the password:</translation>
    </message>
    <message>
        <source>StText_Exped</source>
        <translation>From: </translation>
    </message>
    <message>
        <source>StText_Destinat</source>
        <translation>To: </translation>
    </message>
    <message>
        <source>StText_DestCc</source>
        <translation>Cc: </translation>
    </message>
    <message>
        <source>StText_DestBcc</source>
        <translation>Bcc: </translation>
    </message>
    <message>
        <source>StText_Objet</source>
        <translation>Subject: </translation>
    </message>
    <message>
        <source>StText_PJ</source>
        <translation>Ԏ:</translation>
    </message>
    <message>
        <source>StText_IDenv</source>
        <translation>ID sent</translation>
    </message>
    <message>
        <source>StText_IDrecu</source>
        <translation>ID received</translation>
    </message>
    <message>
        <source>StText_Cpte</source>
        <translation>Acct:</translation>
    </message>
    <message>
        <source>StText_Fin</source>
        <translation>Waiting for a fetch</translation>
    </message>
    <message>
        <source>StText_Pause</source>
        <translation>Pause delay:</translation>
    </message>
    <message>
        <source>ChBoxVerifDest</source>
        <translation>Check Recipients</translation>
    </message>
    <message>
        <source>ChBoxAutoRel</source>
        <translation>Fetch automatically</translation>
    </message>
    <message>
        <source>ChBoxAutoPurg</source>
        <translation>Purge automatically</translation>
    </message>
    <message>
        <source>ChBoxRelApPurge</source>
        <translation>Fetch after purge</translation>
    </message>
    <message>
        <source>ChBoxLappApPurge</source>
        <translation>Launch after purge</translation>
    </message>
    <message>
        <source>ChBoxInclude</source>
        <translation>Include in Fetch</translation>
    </message>
    <message>
        <source>ChBoxSSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>ChBoxPassCrypt</source>
        <translation>#</translation>
    </message>
    <message>
        <source>ChBoxMotsGras</source>
        <translation>Filtered words in bold</translation>
    </message>
    <message>
        <source>ChBoxMessCpteG</source>
        <translation>Keep the accounts window in front</translation>
    </message>
    <message>
        <source>ChBoxPasQuitQdClose</source>
        <translation>Don't quit Kestrelgate when the main window is closed</translation>
    </message>
    <message>
        <source>ChBoxAutoActivWin</source>
        <translation>Bring it back by clicking the tray icon</translation>
    </message>
    <message>
        <source>ChBoxAutoHideWin</source>
        <translation>Hide it by clicking the tray icon</translation>
    </message>
    <message>
        <source>ChBoxBadgeIcon</source>
        <translation>Badge on the tray icon</translation>
    </message>
    <message>
        <source>ChBoxBounceDock</source>
        <translation>Call Kestrelgate to the front</translation>
    </message>
    <message>
        <source>ChBoxQueSiNouvMess</source>
        <translation>Only for new messages</translation>
    </message>
    <message>
        <source>ChBoxAutoUpdt</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>ChBoxAffHlpTg</source>
        <translation>Show help tags</translation>
    </message>
    <message>
        <source>ChBoxMobPref</source>
        <translation>Portable preferences</translation>
    </message>
    <message>
        <source>ChBoxAuthTif</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>ChBoxPasSupp</source>
        <translation>Don't delete a message if ID ≠</translation>
    </message>
    <message>
        <source>Btn_Relever_HT</source>
        <translation>Fetches the mail of your included accounts; context menu for a single account</translation>
    </message>
    <message>
        <source>Btn_Purger_HT</source>
        <translation>All the messages with a red dot will be deleted from the server</translation>
    </message>
    <message>
        <source>Btn_Bloquer_Inc_HT</source>
        <translation>Select a message in the list and press Shift - B</translation>
    </message>
    <message>
        <source>Btn_Tt_Laiss_Pass_HT</source>
        <translation>Select a message in the list and press Shift - left arrow</translation>
    </message>
    <message>
        <source>Btn_Tt_Bloquer_HT</source>
        <translation>Select a message in the list and press Shift - right arrow</translation>
    </message>
    <message>
        <source>Btn_Verif_liste_HT</source>
        <translation>Select a message in the list and press Shift - V</translation>
    </message>
    <message>
        <source>BevBtn_Touch_HT</source>
        <translation>(Shift for all)</translation>
    </message>
    <message>
        <source>BevButtPassBloqPlus_HT</source>
        <translation>Click while holding down the Ctrl and Alt keys to sort the list</translation>
    </message>
    <message>
        <source>BevButtPassBloqMoins_HT</source>
        <translation>Click while holding down the Ctrl and Alt keys to remove the duplicate words from the list</translation>
    </message>
    <message>
        <source>ChBoxVerifDest_HT</source>
        <translation>If your address is not among the recipients, the e-mail will be treated as spam</translation>
    </message>
    <message>
        <source>ChBoxAutoRel_HT</source>
        <translation>The messages will be fetched automatically every … minutes</translation>
    </message>
    <message>
        <source>ChBoxAutoPurg_HT</source>
        <translation>WARNING! The messages will be purged automatically after each automatic fetch</translation>
    </message>
    <message>
        <source>ChBoxRelApPurge_HT</source>
        <translation>The messages will be fetched automatically after each purge</translation>
    </message>
    <message>
        <source>BevBtn_RepOutApp_HT</source>
        <translation>Reply to the selected message from the default mail application (hold down the Alt key while clicking to reply to all)</translation>
    </message>
    <message>
        <source>BevBtn_RepInApp_HT</source>
        <translation>Reply to the selected message (hold down the Alt key while clicking to reply to all)
(Ctrl and Alt click to restore the default column widths)</translation>
    </message>
    <message>
        <source>PopupTtEdF_HT</source>
        <translation>Text size of the fields</translation>
    </message>
    <message>
        <source>PopupTtList_HT</source>
        <translation>Text size of the lists</translation>
    </message>
    <message>
        <source>BevBtn_Details_HT</source>
        <translation>Shows the checks window</translation>
    </message>
    <message>
        <source>BevBtn_CpteMess_HT</source>
        <translation>Shows the accounts window,&#13;tick the box in the preferences to keep this window visible all the time (it stays in front even when another application is active)</translation>
    </message>
    <message>
        <source>Btn_AffLog_HT</source>
        <translation>Show/Hide log</translation>
    </message>
    <message>
        <source>BevBtn_Connect_HT</source>
        <translation>Shows the connection window</translation>
    </message>
    <message>
        <source>StText_Mcpte_HT</source>
        <translation>You can switch accounts with the up and down arrow keys, as long as none of the fields has the focus</translation>
    </message>
    <message>
        <source>BevBtn_Add_HT</source>
        <translation>Add an account&#13;Hold down the Ctrl or Alt key while clicking to duplicate the current settings</translation>
    </message>
    <message>
        <source>BevBtn_Supp_HT</source>
        <translation>Delete an account</translation>
    </message>
    <message>
        <source>BevBtn_Renom_HT</source>
        <translation>Rename this account</translation>
    </message>
    <message>
        <source>BevBtn_Reord_HT</source>
        <translation>Change the order of the accounts</translation>
    </message>
    <message>
        <source>StText_UserEmail_HT</source>
        <translation>Separate the e-mail address from its aliases with a space</translation>
    </message>
    <message>
        <source>StText_UserName_HT</source>
        <translation>Account ID</translation>
    </message>
    <message>
        <source>ChBoxPassCrypt_HT</source>
        <translation>Password encrypted before it is sent to the server</translation>
    </message>
    <message>
        <source>BevBtn_IntKey_HT</source>
        <translation>Look in the keyring for a key of this account (saved by your mail application, for example); please read the FAQ
(Hold down the Ctrl and Alt keys while clicking to use the keyring or not)</translation>
    </message>
    <message>
        <source>ChBoxBounceDock_HT</source>
        <translation>When there are messages on the server and Kestrelgate is not in front (flashes its window in the taskbar)</translation>
    </message>
    <message>
        <source>ChBoxQueSiNouvMess_HT</source>
        <translation>(sound and alert if ticked)</translation>
    </message>
    <message>
        <source>ChBoxMobPref_HT</source>
        <translation>The preferences are stored in the same folder as the Kestrelgate application (useful if you run it from a USB stick)</translation>
    </message>
    <message>
        <source>StText_AppPassW_HT</source>
        <translation>Leave empty to use no password at launch</translation>
    </message>
    <message>
        <source>BevBtn_LBsortDir_HT</source>
        <translation>Sort order</translation>
    </message>
    <message>
        <source>BevBtn_CopiFprec_HT</source>
        <translation>Copy the user name and the password from the previous window</translation>
    </message>
    <message>
        <source>EdFieldSSLType_HT</source>
        <translation>1, 3, 4, 5 : TLS 1.2 or later&#13;6 : TLS 1.3 or later&#13;The server's certificate is always verified.</translation>
    </message>
    <message>
        <source>EdFieldSMTPMode_HT</source>
        <translation>0 : STARTTLS mode (port 587)&#13;1 : direct SSL/TLS mode (port 465)</translation>
    </message>
    <message>
        <source>ListboxPJ_HT</source>
        <translation>Alt-click to show the item in the file manager, double-click to open it</translation>
    </message>
    <message>
        <source>SliderHistMaxTaille_HT</source>
        <translation> KB (≈ characters)&#13;Maximum size of the history</translation>
    </message>
    <message>
        <source>Txt_CopierOuDeplPref_HT</source>
        <translation>When it is present at launch, Kestrelgate uses by default the preferences folder placed in the same folder as itself.</translation>
    </message>
    <message>
        <source>Txt_DossPref_Remplacer</source>
        <translation>A folder “¿%” already exists where the preferences folder should go. Replace it with the preferences folder?</translation>
    </message>
    <message>
        <source>Txt_DossPref_Echec</source>
        <translation>The preferences folder could not be moved or copied. Kestrelgate goes on using the folder: ¿%</translation>
    </message>
    <message>
        <source>Btn_Remplacer</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Txt_MdpSansTab</source>
        <translation>A password cannot contain a tab or a line break: this text was not accepted.</translation>
    </message>
</context>
</TS>
