<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="fr">
<context>
    <name>Localisation</name>
    <message>
        <source>Txt_Deconnecte</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Txt_TiretEsp</source>
        <translation> - </translation>
    </message>
    <message>
        <source>Txt_Prochain_releve_a</source>
        <translation>Prochain relevé à </translation>
    </message>
    <message>
        <source>Txt_Releve_a_ete_annule</source>
        <translation>Le relever des messages a été annulé</translation>
    </message>
    <message>
        <source>Txt_SuppMess_a_ete_annulee</source>
        <translation>La suppression des messages a été annulée</translation>
    </message>
    <message>
        <source>Txt_Pause</source>
        <translation>Pause…</translation>
    </message>
    <message>
        <source>Txt_Connexion_a</source>
        <translation>Connexion… à </translation>
    </message>
    <message>
        <source>Txt_ConnexAuthentif</source>
        <translation>Authentification… sur </translation>
    </message>
    <message>
        <source>Txt_Connexion_etablie_avec</source>
        <translation>Connexion établie avec </translation>
    </message>
    <message>
        <source>Txt_message_sur_le_cpte</source>
        <translation> message(s) sur le compte </translation>
    </message>
    <message>
        <source>Txt_Recept_message</source>
        <translation>Récept. Message(s) </translation>
    </message>
    <message>
        <source>Txt_Slash</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Txt_de_exped</source>
        <translation> de </translation>
    </message>
    <message>
        <source>Txt_Supp_mess_du_cpte</source>
        <translation>Suppression message(s) du compte </translation>
    </message>
    <message>
        <source>Txt_Supp_Message</source>
        <translation>Supp. Message </translation>
    </message>
    <message>
        <source>Txt_Deconnexion_de</source>
        <translation>Déconnexion… de </translation>
    </message>
    <message>
        <source>Txt_Deconnecte_de</source>
        <translation>Déconnecté de </translation>
    </message>
    <message>
        <source>Txt_QuitSansReponse</source>
        <translation>Le serveur n&apos;a pas répondu à QUIT en 60 s : les suppressions de cette session ont pu être faites ou non.</translation>
    </message>
    <message>
        <source>Txt_QuitSansReponseArret</source>
        <translation>Arrêt demandé avant la réponse du serveur à QUIT : les suppressions de cette session ont pu être faites ou non.</translation>
    </message>
    <message>
        <source>Txt_PasDeReponse</source>
        <translation>Pas de réponse de </translation>
    </message>
    <message>
        <source>Txt_Erreur</source>
        <translation>Erreur </translation>
    </message>
    <message>
        <source>Txt_sur</source>
        <translation> sur </translation>
    </message>
    <message>
        <source>Txt_Recept_en_cours</source>
        <translation>Récept. en cours…</translation>
    </message>
    <message>
        <source>Txt_Supp_en_cours</source>
        <translation>Supp. en cours…</translation>
    </message>
    <message>
        <source>Txt_Attente_Releve</source>
        <translation>Attente Relevé</translation>
    </message>
    <message>
        <source>Txt_message</source>
        <translation> message(s)</translation>
    </message>
    <message>
        <source>Txt_spam</source>
        <translation> spam(s)</translation>
    </message>
    <message>
        <source>Txt_Attente</source>
        <translation>…</translation>
    </message>
    <message>
        <source>Txt_Date</source>
        <translation>Date : </translation>
    </message>
    <message>
        <source>Txt_Taille</source>
        <translation>Taille : </translation>
    </message>
    <message>
        <source>Txt_octets</source>
        <translation> octets</translation>
    </message>
    <message>
        <source>Txt_PiecesJointes</source>
        <translation>Pièces jointes : </translation>
    </message>
    <message>
        <source>Txt_Aucune</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Txt_AucunObj</source>
        <translation>Aucun objet</translation>
    </message>
    <message>
        <source>Txt_Re</source>
        <translation>Re: </translation>
    </message>
    <message>
        <source>Txt_CpteInclus</source>
        <translation>Comptes inclus</translation>
    </message>
    <message>
        <source>Txt_CpteTous</source>
        <translation>Tous les comptes</translation>
    </message>
    <message>
        <source>Txt_Compte_par_defaut</source>
        <translation>Compte par défaut</translation>
    </message>
    <message>
        <source>Txt_SignatureDefaut</source>
        <translation>--&#10;Envoyé avec Kestrelgate</translation>
    </message>
    <message>
        <source>Txt_Nouv_Cpte</source>
        <translation>Nouveau Compte </translation>
    </message>
    <message>
        <source>Txt_PasDeMessASupp</source>
        <translation>Il n'y a pas de message à effacer.</translation>
    </message>
    <message>
        <source>Txt_Pas_bon_email_a_eff</source>
        <translation>Il y a un problème, ce n'est pas le bon mail à effacer.</translation>
    </message>
    <message>
        <source>Txt_CpteActuel</source>
        <translation>Compte Actuel : </translation>
    </message>
    <message>
        <source>Txt_ImpoTrouvAppli</source>
        <translation>Impossible de trouver l'application.</translation>
    </message>
    <message>
        <source>Txt_AucuneAppliMail</source>
        <translation>Aucune messagerie définie</translation>
    </message>
    <message>
        <source>Txt_ChoisirAppliMail</source>
        <translation>Choisissez-en une dans les réglages de votre bureau (applications par défaut).</translation>
    </message>
    <message>
        <source>Txt_Message_erreur_serveur_sur_cpte</source>
        <translation>Message d'erreur du serveur sur le compte “¿%”. Souhaitez-vous continuer ou arrêter ?</translation>
    </message>
    <message>
        <source>Txt_Code_erreur</source>
        <translation>Code erreur </translation>
    </message>
    <message>
        <source>Txt_LaissezCochee</source>
        <translation>Il est recommandé de laisser cette checkbox cochée.</translation>
    </message>
    <message>
        <source>Txt_ErrorOnLoad</source>
        <translation>Erreur pendant le chargement de “¿%”.</translation>
    </message>
    <message>
        <source>Txt_ApplicVaQuitter</source>
        <translation>L'application va quitter.</translation>
    </message>
    <message>
        <source>Txt_ListeTropLongue</source>
        <translation>Seuls les 32 767 premiers mots de “¿%” sont lus : une liste n&apos;en tient pas plus. Les autres sont gardés dans “¿%”.</translation>
    </message>
    <message>
        <source>Txt_ListeTropGrande</source>
        <translation>“¿%” ne peut tenir tous ses mots : ceux qui lui feraient passer 16 Mo sont gardés dans “¿%”.</translation>
    </message>
    <message>
        <source>Txt_ComptesEnTrop</source>
        <translation>Le fichier des préférences tient plus de 1 000 comptes : seuls les 1 000 premiers sont lus. Le fichier tel qu&apos;il était est gardé dans “¿%”.</translation>
    </message>
    <message>
        <source>Txt_PrefsLignesEcartees</source>
        <translation>Des lignes gardées telles qu&apos;elles avaient été lues feraient passer au fichier des préférences les 16 Mo qu&apos;il peut avoir : elles en sont retirées et gardées dans “¿%”.</translation>
    </message>
    <message>
        <source>Txt_PrefsTropGrandes</source>
        <translation>Les préférences feraient passer à leur fichier les 16 Mo qu&apos;il peut avoir : il reste tel qu&apos;il était, et elles sont gardées dans “¿%”. Raccourcissez une signature ou retirez des comptes.</translation>
    </message>
    <message>
        <source>Txt_LireCeci</source>
        <translation>ATTENTION !&#13; &#13;Veuillez bien noter que si vous cliquez le bouton Purger, &#13; &#13;¿%.&#13; &#13;Il en sera de même si la purge automatique est activée.</translation>
    </message>
    <message>
        <source>Txt_AideNonDispo</source>
        <translation>L'aide n'est pas disponible pour ¿%.
Veuillez lire “¿%”.
 
Cette version a été compilée pour ¿% avec ¿% le ¿%.</translation>
    </message>
    <message>
        <source>Txt_Ver_Nouv</source>
        <translation>Une nouvelle mise à jour est disponible.</translation>
    </message>
    <message>
        <source>Txt_Ver_a_jour</source>
        <translation>Cette version est à jour.</translation>
    </message>
    <message>
        <source>Txt_Ver_MaJ_impo</source>
        <translation>Impossible de vérifier les mises à jour pour le moment, veuillez vérifier votre connexion internet ou réessayer plus tard.</translation>
    </message>
    <message>
        <source>Txt_Ver_DelaiDepasse</source>
        <translation>Le serveur n'a pas répondu à temps.</translation>
    </message>
    <message>
        <source>Txt_Ver_RepTropLongue</source>
        <translation>La réponse dépasse ¿% octets.</translation>
    </message>
    <message>
        <source>Txt_AdresseNonOuverte</source>
        <translation>L'adresse “¿%” n'a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>Txt_ChoisirNavigateur</source>
        <translation>Aucune application ne l'a prise en charge : choisissez un navigateur Web et une messagerie dans les réglages de votre bureau (applications par défaut).</translation>
    </message>
    <message>
        <source>Txt_DossierNonOuvert</source>
        <translation>Le dossier “¿%” n'a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>Txt_ChoisirGestFichiers</source>
        <translation>Aucune application ne l'a pris en charge : installez ou choisissez un gestionnaire de fichiers dans les réglages de votre bureau (applications par défaut).</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansServeur</source>
        <translation>Aucun serveur d'envoi n'est indiqué pour ce compte : remplissez “¿%” dans les Préférences.</translation>
    </message>
    <message>
        <source>Txt_Smtp_ReglageInvalide</source>
        <translation>Un réglage du serveur d'envoi de ce compte (adresse, port, nom d'utilisateur ou mot de passe) ne peut pas servir : corrigez-le dans “¿%” des Préférences.</translation>
    </message>
    <message>
        <source>Txt_Smtp_HorsProtocole</source>
        <translation>Le serveur d'envoi a répondu hors du protocole SMTP : vérifiez son adresse et son port.</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansStartTls</source>
        <translation>Le serveur d'envoi n'accepte pas STARTTLS ; rien n'a été envoyé en clair. Choisissez le mode SSL/TLS direct ou le port que donne votre fournisseur.</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansIdentification</source>
        <translation>Le serveur d'envoi ne propose aucune identification que ce programme connaisse (PLAIN ou LOGIN).</translation>
    </message>
    <message>
        <source>Txt_Smtp_AdresseInutilisable</source>
        <translation>Une adresse de ce message ne peut pas être écrite dans une commande SMTP (espace, accent ou caractère spécial) : le message n'a pas été envoyé.</translation>
    </message>
    <message>
        <source>Txt_Smtp_SansDestinataire</source>
        <translation>Ce message n'a pas de destinataire : il n'a pas été envoyé.</translation>
    </message>
    <message>
        <source>Txt_Smtp_PeutEtreRecu</source>
        <translation>Le serveur d'envoi a reçu ce message en entier mais n'a pas confirmé l'avoir pris en charge : il l'a peut-être enregistré et le remettra. Avant de l'envoyer à nouveau, vérifiez auprès du destinataire qu'il n'est pas arrivé, sinon il pourrait arriver en double.</translation>
    </message>
    <message>
        <source>Txt_Etes_vous_sur_supprimer_cpte</source>
        <translation>Êtes vous sûr de vouloir supprimer le compte&#13;“¿%” ?</translation>
    </message>
    <message>
        <source>Txt_Cpte_existe_Pas_cree</source>
        <translation>Un compte existe déjà avec ce nom, le compte n'a pas été créé.</translation>
    </message>
    <message>
        <source>Txt_Cpte_existe_Pas_renomme</source>
        <translation>Un compte existe déjà avec ce nom, le compte n'a pas été renommé.</translation>
    </message>
    <message>
        <source>Txt_Vous_avez_entre_aucun_nom</source>
        <translation>Vous n'avez entré aucun nom.</translation>
    </message>
    <message>
        <source>Txt_UtilTroussAcces</source>
        <translation>Utiliser le trousseau de clés ?</translation>
    </message>
    <message>
        <source>Txt_AlertLireIntKey</source>
        <translation>ATTENTION !&#13; &#13;Le trousseau de clés du système peut vous demander de le déverrouiller pour lire votre mot de passe ; ne l'autorisez que pour cette fois !</translation>
    </message>
    <message>
        <source>Txt_AucuneClefTrouvee</source>
        <translation>Aucune clef trouvée.</translation>
    </message>
    <message>
        <source>Txt_EmailChamps_pas_valides</source>
        <translation>L'adresse email doit être valide et les champs ne doivent pas être vides, les modifications ne seront pas enregistrées.
Continuer sans enregistrer ?</translation>
    </message>
    <message>
        <source>Txt_Params_changes_Annul_modif</source>
        <translation>Les paramètres du compte “¿%” ont été changés, mais un compte existe déjà avec cet utilisateur, les modifications ne seront pas enregistrées.&#13;Continuer sans enregistrer ?</translation>
    </message>
    <message>
        <source>Txt_Params_changes_Enreg_modif</source>
        <translation>Les paramètres du compte “¿%” ont été changés, voulez-vous enregistrer les modifications ?</translation>
    </message>
    <message>
        <source>Txt_CopierOuDeplPref</source>
        <translation>Souhaitez-vous déplacer ou copier le dossier préférences ?</translation>
    </message>
    <message>
        <source>Txt_EmailPasValide</source>
        <translation>L'adresse email “¿%” n'est pas valide.</translation>
    </message>
    <message>
        <source>Txt_Pas_EmObjet</source>
        <translation>Il n'y a pas d'objet.</translation>
    </message>
    <message>
        <source>Txt_PJqueFich</source>
        <translation>Seuls les fichiers sont acceptés comme pièces jointes.</translation>
    </message>
    <message>
        <source>Txt_Etes_vous_sur_supprimer_hist</source>
        <translation>Êtes vous sûr de vouloir supprimer l'historique ?</translation>
    </message>
    <message>
        <source>Txt_CarRemplaces</source>
        <translation>Caractères que cet encodage ne peut pas écrire, remplacés par « ? » : ¿%</translation>
    </message>
    <message>
        <source>Txt_Rempl_Imposs</source>
        <translation>Remplacement impossible !</translation>
    </message>
    <message>
        <source>Txt_AppPassWpasBon</source>
        <translation>Ce n'est pas le bon mot de passe, veuillez réessayer.&#13;Au 3ème essai manqué, Kestrelgate démarre sans les mots de passe des comptes : ils restent enregistrés, et le mot de passe de lancement sera redemandé au prochain démarrage.&#13;Prochain essai n° </translation>
    </message>
    <message>
        <source>Txt_AppPassWRetenu</source>
        <translation>Le mot de passe de lancement n'a pas été changé : les mots de passe des comptes enregistrés restent liés à l'ancien, qui n'a pas été donné à ce démarrage. Donnez l'ancien mot de passe de lancement au prochain démarrage, puis changez-le ici ; ou saisissez d'abord à nouveau le mot de passe de chaque compte, celui de son serveur POP3 et celui de son serveur d'envoi (SMTP) s'il en a un.</translation>
    </message>
    <message>
        <source>Txt_AppPassWTrousseau</source>
        <translation>Le mot de passe de lancement n'a pas été changé : les mots de passe des comptes gardés dans le trousseau de clés n'ont pas pu être lus à ce démarrage, et un nouveau mot de passe de lancement les rendrait illisibles. Changez-le lors d'un démarrage où le trousseau de clés répond.</translation>
    </message>
    <message>
        <source>Txt_AppPassWIllisible</source>
        <translation>Le mot de passe de lancement n'a pas été changé : la ligne du mot de passe de lancement du fichier des préférences ne peut pas être lue, et les mots de passe des comptes enregistrés avec elle restent tels quels. Saisissez d'abord à nouveau le mot de passe de chaque compte, celui de son serveur POP3 et celui de son serveur d'envoi (SMTP) s'il en a un, puis changez-le ici.</translation>
    </message>
    <message>
        <source>Txt_AppPassWSansElement</source>
        <translation>Le mot de passe de lancement n'a pas été changé : le trousseau de clés répond, mais ne contient pas l'élément où sont gardés les mots de passe des comptes (le trousseau qui le contenait manque ou a été remplacé). Cet élément est laissé tel quel : s'il revient, un nouveau mot de passe de lancement le rendrait illisible. Changez-le lors d'un démarrage où le trousseau de clés contient à nouveau cet élément, ou au démarrage qui suit la saisie du mot de passe de chaque compte (POP3 et SMTP).</translation>
    </message>
    <message>
        <source>Txt_LancementIllisible</source>
        <translation>La ligne du mot de passe de lancement du fichier des préférences est abîmée et ne peut pas être lue : les mots de passe des comptes enregistrés avec elle ne peuvent pas être retrouvés, et les comptes démarrent sans mot de passe. Ils restent enregistrés tels quels.&#13;Saisissez à nouveau dans les Préférences le mot de passe de chaque compte, celui de son serveur POP3 et celui de son serveur d'envoi (SMTP) s'il en a un. Une fois qu'ils sont tous saisis, avant de quitter Kestrelgate, une nouvelle ligne de lancement est enregistrée et ce message ne revient plus ; donnez alors à nouveau votre mot de passe de lancement si vous en aviez un.</translation>
    </message>
    <message>
        <source>Txt_TrousseauSansElement</source>
        <translation>Les mots de passe des comptes gardés dans le trousseau de clés n'ont pas pu être lus : le trousseau de clés répond, mais ne contient pas l'élément où ils sont gardés (le trousseau qui le contenait manque ou a été remplacé). Les comptes démarrent sans mot de passe. Cet élément n'est ni effacé ni remplacé ; les mots de passe que vous saisissez d'ici là sont gardés dans le fichier des préférences, et rejoignent les autres au premier démarrage où l'élément est de retour.</translation>
    </message>
    <message>
        <source>Txt_TrousseauRefuse</source>
        <translation>Le trousseau de clés n'a pas donné les mots de passe des comptes : il est resté verrouillé (son déverrouillage a été annulé) ou il a refusé de les lire. Ces mots de passe restent enregistrés tels quels dans le trousseau, rien n'est perdu ; mais d'ici là, les comptes ne peuvent pas se connecter.&#13;Pour les retrouver, quittez Kestrelgate, relancez-le et déverrouillez le trousseau de clés quand il le demande. Vous pouvez aussi saisir à nouveau dans les Préférences le mot de passe d'un compte : il est gardé dans le fichier des préférences en attendant, et rejoint les autres au premier démarrage où le trousseau est déverrouillé.</translation>
    </message>
    <message>
        <source>Txt_TrousseauVerrouille</source>
        <translation>Le trousseau de clés est resté verrouillé (son déverrouillage a été annulé) : il n'a pas été modifié. Les mots de passe des comptes sont gardés dans le fichier des préférences en attendant ; rien n'est perdu.</translation>
    </message>
    <message>
        <source>Txt_TrousseauSansReponse</source>
        <translation>Le trousseau de clés n'a pas encore donné les mots de passe des comptes : sa demande de déverrouillage est toujours ouverte, sans réponse. Répondez-y : le trousseau sera déverrouillé, et les mots de passe viendront au prochain démarrage de Kestrelgate. Ils restent enregistrés tels quels dans le trousseau, rien n'est perdu ; mais d'ici là, les comptes ne peuvent pas se connecter.&#13;Vous pouvez aussi saisir à nouveau dans les Préférences le mot de passe d'un compte : il est gardé dans le fichier des préférences en attendant, et rejoint les autres au premier démarrage où le trousseau est déverrouillé.</translation>
    </message>
    <message>
        <source>Txt_TrousseauVerrouilleSansReponse</source>
        <translation>Le trousseau de clés est encore verrouillé : sa demande de déverrouillage est toujours ouverte, sans réponse, et il n'a pas été modifié. Répondez-y pour déverrouiller le trousseau. Les mots de passe des comptes sont gardés dans le fichier des préférences en attendant, et vont dans le trousseau au prochain démarrage ; rien n'est perdu.</translation>
    </message>
    <message>
        <source>Txt_TrousseauMuet</source>
        <translation>Le trousseau de clés ne répond plus (son service s'est arrêté, ou ne répond pas) : il n'a pas été modifié. Les mots de passe des comptes sont gardés dans le fichier des préférences en attendant ; rien n'est perdu.</translation>
    </message>
    <message>
        <source>Txt_TrousseauMuetDemarrage</source>
        <translation>Le trousseau de clés n'a pas donné les mots de passe des comptes : il ne répond plus (son service s'est arrêté, ou ne répond pas). Ces mots de passe restent enregistrés tels quels dans le trousseau, rien n'est perdu ; mais d'ici là, les comptes ne peuvent pas se connecter.&#13;Pour les retrouver, quittez Kestrelgate et relancez-le quand le trousseau de clés répond à nouveau. Vous pouvez aussi saisir à nouveau dans les Préférences le mot de passe d'un compte : il est gardé dans le fichier des préférences en attendant, et rejoint les autres au premier démarrage où le trousseau répond.</translation>
    </message>
    <message>
        <source>Txt_TrousseauMuetRecherche</source>
        <translation>Le trousseau de clés ne répond plus (son service s'est arrêté, ou ne répond pas) : aucun mot de passe n'a pu y être cherché.</translation>
    </message>
    <message>
        <source>Txt_PlacesTrousseauEcartees</source>
        <translation>La ligne du fichier des préférences qui dit où sont les mots de passe des comptes dans le trousseau de clés ne correspond pas aux comptes (elle a été modifiée à la main, ou le fichier vient d'une copie plus ancienne) : elle n'est pas suivie. Chaque compte a reçu le mot de passe que le trousseau garde pour son identifiant, quand il n'y en a qu'un ; rien n'est effacé ni remplacé.</translation>
    </message>
    <message>
        <source>Txt_PlacesTrousseauEcarteesSansTrousseau</source>
        <translation>La ligne du fichier des préférences qui dit où sont les mots de passe des comptes dans le trousseau de clés ne correspond pas aux comptes (elle a été modifiée à la main, ou le fichier vient d'une copie plus ancienne) : elle n'est pas suivie. Chaque compte a reçu son mot de passe enregistré, là où l'on sait lequel est le sien ; rien n'est effacé ni remplacé.</translation>
    </message>
    <message>
        <source>Txt_MotsDePasseARessaisir</source>
        <translation>Les mots de passe enregistrés de ces comptes n'ont pas pu leur être rendus : ¿%. Ces comptes ne sont plus dans l'ordre où leurs mots de passe ont été enregistrés, et ils ont le même identifiant qu'un autre compte : le mot de passe de l'un pourrait aller au serveur de l'autre. Ils restent enregistrés tels quels, rien n'est effacé ; mais ces comptes démarrent sans mot de passe.&#13;Saisissez à nouveau leurs mots de passe dans les Préférences : celui de réception (POP3) et celui d'envoi (SMTP), comme indiqué après chaque nom. Ce message revient à chaque démarrage jusque-là.</translation>
    </message>
    <message>
        <source>Txt_SelectApplic</source>
        <translation>Sélectionner une application :</translation>
    </message>
    <message>
        <source>Txt_SelectFichier</source>
        <translation>Sélectionner un fichier :</translation>
    </message>
    <message>
        <source>Txt_SelectDossSauv</source>
        <translation>Enregistrer l'historique sous :</translation>
    </message>
    <message>
        <source>Menu_Fichier</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Menu_Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Menu_EditUndo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Menu_EditCut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Menu_EditCopy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Menu_EditPaste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Menu_EditClear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Menu_EditSelectAll</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Menu_Preferences_ItemText</source>
        <translation>Préférences…</translation>
    </message>
    <message>
        <source>Menu_Window</source>
        <translation>Fenêtre</translation>
    </message>
    <message>
        <source>Menu_WinTteFenPplan</source>
        <translation>Tout ramener au premier plan</translation>
    </message>
    <message>
        <source>Menu_Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Menu_WinLog</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Menu_Aide</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Menu_AideAide</source>
        <translation>Aide Kestrelgate</translation>
    </message>
    <message>
        <source>Menu_AppleApropos</source>
        <translation>À propos de Kestrelgate</translation>
    </message>
    <message>
        <source>Menu_AppleVMaJ</source>
        <translation>Vérifier les mises à jour…</translation>
    </message>
    <message>
        <source>Prefs_Title</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>WinLog_Title</source>
        <translation>Messages supprimés</translation>
    </message>
    <message>
        <source>WinMess_Title</source>
        <translation>Envoyer Message</translation>
    </message>
    <message>
        <source>Panel_Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Panel_Filtres</source>
        <translation>Filtres</translation>
    </message>
    <message>
        <source>Messages_Liste_TitreCol</source>
        <translation>•	No	ID	Cpte	De	Objet	Date	Taille	Ԏ	9	10	11	12</translation>
    </message>
    <message>
        <source>Infos_Texte</source>
        <translation>Kestrelgate supprime votre courrier indésirable directement sur le serveur de votre fournisseur, avant que votre logiciel de messagerie ne le télécharge, et cela pour plusieurs comptes à la fois.
 
Les messages sont triés à l'aide de listes de mots, les dictionnaires. Les boutons « + » et « - » ajoutent ou retirent des mots de ces listes ; un mot sélectionné dans le texte d'un message peut y être ajouté avec « + ».
 
 
Signification des points :
• rouge : message indésirable ;
• vert : message connu ;
• gris : message inconnu.
 
Dans la liste, un double-clic change l'état d'un message. Les flèches haut et bas se déplacent dans la liste, les flèches gauche et droite changent l'état, la barre d'espace l'inverse, la touche V redonne l'état par défaut et la touche B bloque les messages inconnus. Les boutons et le point coloré peuvent aussi être cliqués.
 
Tous les messages marqués d'un point rouge sont supprimés du serveur.
Maintenir la touche Alt en cliquant sur un message affiche sa source (en ajoutant la touche Méta : la source brute, ou le message tiré de son code HTML).
 
Un clic contextuel dans le texte d'un message permet de suivre ses liens. La touche Esc arrête l'opération en cours.
 
 
Nous espérons que Kestrelgate vous fera gagner du temps et vous épargnera bien des messages importuns.
Les développeurs de Kestrelgate
 
Vos suggestions sont les bienvenues, de même que le signalement de tout dysfonctionnement : écrivez-nous à l'aide des liens de cette fenêtre.
 
Kestrelgate range ses préférences, ses listes de mots et son historique dans le dossier « org.kestrelgate.Kestrelgate Datas », qu'il crée dans votre dossier de données (~/.local/share, ou celui que désigne XDG_DATA_HOME).
 
Kestrelgate est fourni tel quel, sans aucune garantie. Les messages supprimés sur un serveur ne peuvent pas être récupérés : ses auteurs ne sauraient être tenus responsables d'une perte de courrier.
 
Merci à celles et ceux qui ont testé Kestrelgate, à ses traducteurs et à l'auteur de son icône.</translation>
    </message>
    <message>
        <source>Infos_StTextVersion</source>
        <translation>
(Alt clic pour copier dans le presse-papiers)</translation>
    </message>
    <message>
        <source>Infos_TitulaireDroits</source>
        <translation>© 2025 les développeurs de Kestrelgate.</translation>
    </message>
    <message>
        <source>Infos_StTextCopRight</source>
        <translation> Tous droits réservés.</translation>
    </message>
    <message>
        <source>Btn_Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Btn_Annuler</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Btn_Fermer</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Btn_Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Btn_Continuer</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Btn_Recommencer</source>
        <translation>Recommencer</translation>
    </message>
    <message>
        <source>Btn_Arreter</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Btn_Relever</source>
        <translation>Relever</translation>
    </message>
    <message>
        <source>Btn_Purger</source>
        <translation>Purger</translation>
    </message>
    <message>
        <source>Btn_Afficher</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Btn_Bloquer_Inc</source>
        <translation>Bloquer Inconnus</translation>
    </message>
    <message>
        <source>Btn_Tt_Laiss_Pass</source>
        <translation>Tout Laisser Passer</translation>
    </message>
    <message>
        <source>Btn_Tt_Bloquer</source>
        <translation>Tout Bloquer</translation>
    </message>
    <message>
        <source>Btn_Verif_liste</source>
        <translation>Vérifier la liste</translation>
    </message>
    <message>
        <source>Btn_SelectApp</source>
        <translation>Choisir Application</translation>
    </message>
    <message>
        <source>Btn_Creer_Cpte</source>
        <translation>Créer Compte</translation>
    </message>
    <message>
        <source>Btn_Renomm_Cpte</source>
        <translation>Renommer Compte</translation>
    </message>
    <message>
        <source>Btn_Supp</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Btn_Enreg</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Btn_NePasEnreg</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Btn_Copier</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Btn_Deplacer</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Btn_Uncheck</source>
        <translation>Décocher</translation>
    </message>
    <message>
        <source>BevBtn_Smtp</source>
        <translation>Serveur d'envoi</translation>
    </message>
    <message>
        <source>Btn_LireAbout</source>
        <translation>Lire À propos</translation>
    </message>
    <message>
        <source>Btn_FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Btn_SiteWeb</source>
        <translation>Site Web</translation>
    </message>
    <message>
        <source>Btn_Historic</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Btn_Envoyer</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Btn_EnregSs</source>
        <translation>Enregistrer sous…</translation>
    </message>
    <message>
        <source>StText_WordBlock</source>
        <translation>Mots à bloquer :</translation>
    </message>
    <message>
        <source>StText_WordPass</source>
        <translation>Mots à laisser passer :</translation>
    </message>
    <message>
        <source>StText_ChargLes</source>
        <translation>Charger les</translation>
    </message>
    <message>
        <source>StText_PremLignes</source>
        <translation>premières lignes du message</translation>
    </message>
    <message>
        <source>StText_PeriodRelAuto</source>
        <translation>toutes les</translation>
    </message>
    <message>
        <source>StText_Mn</source>
        <translation>mn</translation>
    </message>
    <message>
        <source>StText_CtrlFiltInv</source>
        <translation>La fenêtre est trop petite pour afficher le contenu de ce panneau, il suffit de la ré-agrandir.
Maintenir appuyée la touche Ctrl lors du redimensionnement de la fenêtre afin d'obtenir la taille minimale conservant ce contenu visible.</translation>
    </message>
    <message>
        <source>StText_ParamMessag</source>
        <translation>Entrez ici les paramètres de vos comptes de messagerie.</translation>
    </message>
    <message>
        <source>StText_Compte</source>
        <translation>Compte :</translation>
    </message>
    <message>
        <source>StText_EmailAdr</source>
        <translation>Adresse email :</translation>
    </message>
    <message>
        <source>StText_NomUser</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>StText_MotPass</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>StText_ServerIn</source>
        <translation>Serveur entrant :</translation>
    </message>
    <message>
        <source>StText_Port</source>
        <translation>Port :</translation>
    </message>
    <message>
        <source>StText_VolSfx</source>
        <translation>Effets sonores :</translation>
    </message>
    <message>
        <source>StTextTriCol</source>
        <translation>Colonne de tri par défaut :</translation>
    </message>
    <message>
        <source>StText_AppPassW</source>
        <translation>Mot de passe demandé au lancement :</translation>
    </message>
    <message>
        <source>StText_ServerOut</source>
        <translation>Serveur sortant :</translation>
    </message>
    <message>
        <source>StText_Signat</source>
        <translation>Signature :</translation>
    </message>
    <message>
        <source>StText_SaisirNomCpte</source>
        <translation>Saisissez le nom de ce compte :</translation>
    </message>
    <message>
        <source>StText_GlissCptes</source>
        <translation>Glissez les comptes dans l'ordre.</translation>
    </message>
    <message>
        <source>StText_AppPass</source>
        <translation>Veuillez saisir le mot de passe :</translation>
    </message>
    <message>
        <source>StText_Exped</source>
        <translation>De : </translation>
    </message>
    <message>
        <source>StText_Destinat</source>
        <translation>À : </translation>
    </message>
    <message>
        <source>StText_DestCc</source>
        <translation>Cc : </translation>
    </message>
    <message>
        <source>StText_DestBcc</source>
        <translation>Cci : </translation>
    </message>
    <message>
        <source>StText_Objet</source>
        <translation>Objet : </translation>
    </message>
    <message>
        <source>StText_PJ</source>
        <translation>Ԏ :</translation>
    </message>
    <message>
        <source>StText_IDenv</source>
        <translation>ID envoyé</translation>
    </message>
    <message>
        <source>StText_IDrecu</source>
        <translation>ID reçu</translation>
    </message>
    <message>
        <source>StText_Cpte</source>
        <translation>Cpte :</translation>
    </message>
    <message>
        <source>StText_Fin</source>
        <translation>Attente Relevé</translation>
    </message>
    <message>
        <source>StText_Pause</source>
        <translation>Délai de pause :</translation>
    </message>
    <message>
        <source>ChBoxVerifDest</source>
        <translation>Vérifier Destinataires</translation>
    </message>
    <message>
        <source>ChBoxAutoRel</source>
        <translation>Relever messages auto</translation>
    </message>
    <message>
        <source>ChBoxAutoPurg</source>
        <translation>Purger messages auto</translation>
    </message>
    <message>
        <source>ChBoxRelApPurge</source>
        <translation>Relever après purge</translation>
    </message>
    <message>
        <source>ChBoxLappApPurge</source>
        <translation>Lancer après purge</translation>
    </message>
    <message>
        <source>ChBoxInclude</source>
        <translation>Inclure dans Relever</translation>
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
        <translation>Mots filtrés en gras</translation>
    </message>
    <message>
        <source>ChBoxMessCpteG</source>
        <translation>Laisser la fenêtre des comptes au premier plan</translation>
    </message>
    <message>
        <source>ChBoxPasQuitQdClose</source>
        <translation>Ne pas quitter Kestrelgate quand la fenêtre principale est fermée</translation>
    </message>
    <message>
        <source>ChBoxAutoActivWin</source>
        <translation>La réactiver par clic sur l'icône de la zone de notification</translation>
    </message>
    <message>
        <source>ChBoxAutoHideWin</source>
        <translation>La masquer par clic sur l'icône de la zone de notification</translation>
    </message>
    <message>
        <source>ChBoxBadgeIcon</source>
        <translation>Badge sur l'icône de notification</translation>
    </message>
    <message>
        <source>ChBoxBounceDock</source>
        <translation>Rappeler Kestrelgate au premier plan</translation>
    </message>
    <message>
        <source>ChBoxQueSiNouvMess</source>
        <translation>Que si nouveaux messages</translation>
    </message>
    <message>
        <source>ChBoxAutoUpdt</source>
        <translation>Vérifier automatiquement les mises à jour</translation>
    </message>
    <message>
        <source>ChBoxAffHlpTg</source>
        <translation>Afficher les bulles d'aide</translation>
    </message>
    <message>
        <source>ChBoxMobPref</source>
        <translation>Préférences mobiles</translation>
    </message>
    <message>
        <source>ChBoxAuthTif</source>
        <translation>Authentification</translation>
    </message>
    <message>
        <source>ChBoxPasSupp</source>
        <translation>Ne pas supprimer message si ID ≠</translation>
    </message>
    <message>
        <source>Btn_Relever_HT</source>
        <translation>Relève le courrier de vos comptes inclus, menu contextuel pour un compte particulier</translation>
    </message>
    <message>
        <source>Btn_Purger_HT</source>
        <translation>Tous les messages ayant un point rouge seront effacés du serveur</translation>
    </message>
    <message>
        <source>Btn_Bloquer_Inc_HT</source>
        <translation>Sélectionner un message dans la liste et presser ⇧ - B</translation>
    </message>
    <message>
        <source>Btn_Tt_Laiss_Pass_HT</source>
        <translation>Sélectionner un message dans la liste et presser ⇧ - flèche gauche</translation>
    </message>
    <message>
        <source>Btn_Tt_Bloquer_HT</source>
        <translation>Sélectionner un message dans la liste et presser ⇧ - flèche droite</translation>
    </message>
    <message>
        <source>Btn_Verif_liste_HT</source>
        <translation>Sélectionner un message dans la liste et presser ⇧ - V</translation>
    </message>
    <message>
        <source>BevBtn_Touch_HT</source>
        <translation>(⇧ pour tous)</translation>
    </message>
    <message>
        <source>BevButtPassBloqPlus_HT</source>
        <translation>Cliquez tout en appuyant sur les touches Ctrl et Alt pour trier la liste</translation>
    </message>
    <message>
        <source>BevButtPassBloqMoins_HT</source>
        <translation>Cliquez tout en appuyant sur les touches Ctrl et Alt pour éliminer les mots en double de la liste</translation>
    </message>
    <message>
        <source>ChBoxVerifDest_HT</source>
        <translation>Si votre adresse n'est pas dans les destinataires, l'email sera considéré comme spam</translation>
    </message>
    <message>
        <source>ChBoxAutoRel_HT</source>
        <translation>Les messages seront automatiquement relevés toutes les … minutes</translation>
    </message>
    <message>
        <source>ChBoxAutoPurg_HT</source>
        <translation>ATTENTION ! Les messages seront automatiquement purgés après chaque relevé automatique</translation>
    </message>
    <message>
        <source>ChBoxRelApPurge_HT</source>
        <translation>Les messages seront automatiquement relevés après chaque purge</translation>
    </message>
    <message>
        <source>BevBtn_RepOutApp_HT</source>
        <translation>Répondre au message sélectionné depuis le logiciel de messagerie par défaut (Presser la touche Alt tout en cliquant pour répondre à tous)</translation>
    </message>
    <message>
        <source>BevBtn_RepInApp_HT</source>
        <translation>Répondre au message sélectionné (Presser la touche Alt tout en cliquant pour répondre à tous)
(Ctrl et Alt clic pour remettre les largeurs de colonnes par défaut)</translation>
    </message>
    <message>
        <source>PopupTtEdF_HT</source>
        <translation>Taille du texte des champs</translation>
    </message>
    <message>
        <source>PopupTtList_HT</source>
        <translation>Taille du texte des listes</translation>
    </message>
    <message>
        <source>BevBtn_Details_HT</source>
        <translation>Affiche la fenêtre de vérifications</translation>
    </message>
    <message>
        <source>BevBtn_CpteMess_HT</source>
        <translation>Affiche la fenêtre des comptes,&#13;cochez la case à cocher des préférences afin que cette fenêtre soit tout le temps visible (reste au premier plan même si une autre application est active)</translation>
    </message>
    <message>
        <source>Btn_AffLog_HT</source>
        <translation>Afficher/Masquer journal</translation>
    </message>
    <message>
        <source>BevBtn_Connect_HT</source>
        <translation>Affiche la fenêtre de connexion</translation>
    </message>
    <message>
        <source>StText_Mcpte_HT</source>
        <translation>Vous pouvez changer de compte à l'aide des touches flèches haut et bas, à condition qu'aucun des champs n'aient le focus</translation>
    </message>
    <message>
        <source>BevBtn_Add_HT</source>
        <translation>Ajouter un compte&#13;Presser la touche Ctrl ou Alt tout en cliquant pour dupliquer les réglages actuels</translation>
    </message>
    <message>
        <source>BevBtn_Supp_HT</source>
        <translation>Supprimer un compte</translation>
    </message>
    <message>
        <source>BevBtn_Renom_HT</source>
        <translation>Renommer ce compte</translation>
    </message>
    <message>
        <source>BevBtn_Reord_HT</source>
        <translation>Changer l'ordre des comptes</translation>
    </message>
    <message>
        <source>StText_UserEmail_HT</source>
        <translation>Séparer l'adresse email de ses alias par un espace</translation>
    </message>
    <message>
        <source>StText_UserName_HT</source>
        <translation>ID du compte</translation>
    </message>
    <message>
        <source>ChBoxPassCrypt_HT</source>
        <translation>Mot de passe crypté avant d'être envoyé au serveur</translation>
    </message>
    <message>
        <source>BevBtn_IntKey_HT</source>
        <translation>Chercher dans le trousseau de clés si une clef existe pour ce compte (par exemple pour votre application de messagerie), veuillez lire la FAQ
(Presser les touches Ctrl et Alt tout en cliquant pour utiliser ou non le trousseau de clés)</translation>
    </message>
    <message>
        <source>ChBoxBounceDock_HT</source>
        <translation>Lorsqu'il y a des messages sur le serveur et que Kestrelgate n'est pas au premier plan (fait clignoter sa fenêtre dans la barre des tâches)</translation>
    </message>
    <message>
        <source>ChBoxQueSiNouvMess_HT</source>
        <translation>(son et rebond si coché)</translation>
    </message>
    <message>
        <source>ChBoxMobPref_HT</source>
        <translation>Les préférences sont stockées dans le même dossier que l'application Kestrelgate (utile si vous le lancez depuis une clef USB)</translation>
    </message>
    <message>
        <source>StText_AppPassW_HT</source>
        <translation>Laissé vide pour ne pas utiliser de mot de passe au lancement</translation>
    </message>
    <message>
        <source>BevBtn_LBsortDir_HT</source>
        <translation>Ordre de tri</translation>
    </message>
    <message>
        <source>BevBtn_CopiFprec_HT</source>
        <translation>Copier le nom d'utilisateur et le mot de passe depuis la fenêtre précédente</translation>
    </message>
    <message>
        <source>EdFieldSSLType_HT</source>
        <translation>1, 3, 4, 5 : TLS 1.2 ou plus récent&#13;6 : TLS 1.3 ou plus récent&#13;Le certificat du serveur est toujours vérifié.</translation>
    </message>
    <message>
        <source>EdFieldSMTPMode_HT</source>
        <translation>0 : mode STARTTLS (port 587)&#13;1 : mode SSL/TLS direct (port 465)</translation>
    </message>
    <message>
        <source>ListboxPJ_HT</source>
        <translation>Alt clic pour afficher l'élément dans le gestionnaire de fichiers, double-clic pour l'ouvrir</translation>
    </message>
    <message>
        <source>SliderHistMaxTaille_HT</source>
        <translation> ko (≈ caractères)&#13;Taille maximum de l'historique</translation>
    </message>
    <message>
        <source>Txt_CopierOuDeplPref_HT</source>
        <translation>S'il est présent lors de son lancement, Kestrelgate utilisera par défaut le dossier préférences placé dans le même dossier que lui.</translation>
    </message>
    <message>
        <source>Txt_DossPref_Remplacer</source>
        <translation>Un dossier « ¿% » existe déjà à l'endroit choisi. Faut-il le remplacer par le dossier préférences ?</translation>
    </message>
    <message>
        <source>Txt_DossPref_Echec</source>
        <translation>Le dossier préférences n'a pas pu être déplacé ou copié. Kestrelgate continue d'utiliser le dossier : ¿%</translation>
    </message>
    <message>
        <source>Btn_Remplacer</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Txt_MdpSansTab</source>
        <translation>Un mot de passe ne peut contenir ni tabulation ni saut de ligne : ce texte n'a pas été accepté.</translation>
    </message>
</context>
</TS>
