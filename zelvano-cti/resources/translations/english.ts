<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="it_IT">
<context>
    <name>cdrItemDelegate</name>
    <message>
        <source>durata: %1 secondi</source>
        <translation>duration: %1 seconds</translation>
    </message>
    <message>
        <source>durata: 1 secondo</source>
        <translation>duration: 1 second</translation>
    </message>
</context>
<context>
    <name>ContactsModel</name>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Cognome</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Azienda</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Dettagli</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Dettagli Azienda</source>
        <translation>Company details</translation>
    </message>
    <message>
        <source>Contatto Outlook</source>
        <translation>Outlook contact</translation>
    </message>
    <message>
        <source>Contatto aziendale</source>
        <translation>Company contact</translation>
    </message>
    <message>
        <source>Contatto personale</source>
        <translation>Personal contact</translation>
    </message>
    <message>
        <source>numero fisso </source>
        <translation>landline number </translation>
    </message>
    <message>
        <source>numero mobile </source>
        <translation>mobile number </translation>
    </message>
    <message>
        <source>indirizzo email </source>
        <translation>email address </translation>
    </message>
</context>
<context>
    <name>DlgContactEdit</name>
    <message>
        <source>Errore di inserimento</source>
        <translation>Input error</translation>
    </message>
    <message>
        <source>Il valore inserito nel campo Email non è valido.
Prego correggere il valore.</source>
        <translation>The value in the Email field is not valid.
Please correct it.</translation>
    </message>
    <message>
        <source>Il valore inserito nel campo Numero di Telefono non è valido.
Prego correggere il valore.</source>
        <translation>The value in the Phone number field is not valid.
Please correct it.</translation>
    </message>
    <message>
        <source>Dati mancanti</source>
        <translation>Missing data</translation>
    </message>
    <message>
        <source>Per salvare il contatto è necessario riempire i campi obbligatori.</source>
        <translation>Fill in the mandatory fields to save the contact.</translation>
    </message>
</context>
<context>
    <name>DlgZphone</name>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ExtensionRows</name>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>Stato ZCTI</source>
        <translation>ZCTI status</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Stato telefono</source>
        <translation>Phone status</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Numero</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Cognome</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Azienda</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Reparto</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Pref.</source>
        <translation>Fav.</translation>
    </message>
    <message>
        <source>Favorito</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>Interno </source>
        <translation>Extension </translation>
    </message>
    <message>
        <source>numero fisso </source>
        <translation>landline number </translation>
    </message>
    <message>
        <source>numero mobile </source>
        <translation>mobile number </translation>
    </message>
    <message>
        <source>indirizzo email </source>
        <translation>email address </translation>
    </message>
</context>
<context>
    <name>LineEditClearButton</name>
    <message>
        <source>Cancella il testo</source>
        <translation>Clear the text</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Non è stato trovato un device audio per il microfono valido.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No valid microphone device was found.
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Non è stato trovato un device audio di ascolto valido.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No valid playback device was found.
Please contact your system administrator to fix the problem.</translation>
    </message>
</context>
<context>
    <name>ZCtiLib</name>
    <message>
        <source>Il server CTI ha rifiutato l&apos;accesso</source>
        <translation>The CTI server refused the login</translation>
    </message>
    <message>
        <source>Il server CTI non ha risposto all&apos;accesso entro %1 s</source>
        <translation>The CTI server did not answer the login within %1 s</translation>
    </message>
    <message>
        <source>Il server CTI non ha completato la connessione sicura entro %1 s</source>
        <translation>The CTI server did not complete the secure connection within %1 s</translation>
    </message>
    <message>
        <source>Si è verificato un errore nella modifica della rubrica: </source>
        <translation>An error occurred while changing the phonebook: </translation>
    </message>
    <message>
        <source>Si è verificato un errore nella richiesta di chiamata: </source>
        <translation>An error occurred in the call request: </translation>
    </message>
    <message>
        <source>Si è verificato un errore nell&apos;invio dell&apos;SMS: </source>
        <translation>An error occurred while sending the SMS: </translation>
    </message>
    <message>
        <source>num. non valido</source>
        <translation>invalid no.</translation>
    </message>
    <message>
        <source>Uniqueid</source>
        <translation>Uniqueid</translation>
    </message>
    <message>
        <source>Verbosity</source>
        <translation>Verbosity</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Field1</source>
        <translation>Field1</translation>
    </message>
    <message>
        <source>Field2</source>
        <translation>Field2</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Utente</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
</context>
<context>
    <name>ZPEngine</name>
    <message>
        <source>Il telefono non può essere avviato: la porta SIP %1 è già in uso da un altro programma.
Chiudere l'altro programma (o l'altro telefono) e accedere di nuovo.</source>
        <translation>The phone cannot be started: SIP port %1 is already in use by another program.
Close the other program (or the other phone) and log in again.</translation>
    </message>
    <message>
        <source>Il telefono non può essere avviato: il motore SIP ha restituito l'errore %1.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>The phone cannot be started: the SIP engine returned error %1.
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Il device audio per il microfono indicato nelle impostazioni non ha risposto correttamente.
Verrà utilizzato il microfono di default del sistema operativo.</source>
        <translation>The microphone device chosen in the settings did not respond correctly.
The default microphone of the operating system will be used.</translation>
    </message>
    <message>
        <source>Il device audio per l'ascolto indicato nelle impostazioni non ha risposto correttamente.
Verrà utilizzato il device audio di default del sistema operativo.</source>
        <translation>The playback device chosen in the settings did not respond correctly.
The default audio device of the operating system will be used.</translation>
    </message>
    <message>
        <source>Non è stato trovato un device audio per la suoneria valido.
Non sarà possibile sentire la suoneria.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No valid ringtone device was found.
The ringtone will not be heard.
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Il device audio per la suoneria indicato nelle impostazioni non ha risposto correttamente.
Verrà utilizzato il device audio di default del sistema operativo.</source>
        <translation>The ringtone device chosen in the settings did not respond correctly.
The default audio device of the operating system will be used.</translation>
    </message>
    <message>
        <source>Errore di comunicazione con il microfono.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>Communication error with the microphone.
The call will be ended.
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Errore di comunicazione con la scheda audio. E' impossibile riprodurre i suoni.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>Communication error with the sound card. Sounds cannot be played.
The call will be ended.
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Impossibile riprodurre la suoneria.
Errore di comunicazione con il device audio per la suoneria.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>The ringtone cannot be played.
Communication error with the ringtone device.
The call will be ended.
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Errore di comunicazione con la scheda audio di ascolto.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>Communication error with the playback sound card.
The call will be ended.
Please contact your system administrator to fix the problem.</translation>
    </message>
</context>
<context>
    <name>ZPGui</name>
    <message>
        <source>Volume dell&apos;altoparlante</source>
        <translation>Speaker volume</translation>
    </message>
    <message>
        <source>Volume del microfono</source>
        <translation>Microphone volume</translation>
    </message>
    <message>
        <source> con </source>
        <translation> with </translation>
    </message>
    <message>
        <source> data </source>
        <translation> on </translation>
    </message>
    <message>
        <source>secondi</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>cerca interno</source>
        <translation>search extension</translation>
    </message>
    <message>
        <source>cerca contatto in rubrica</source>
        <translation>search contact in the phonebook</translation>
    </message>
    <message>
        <source>cerca contatto nel registro chiamate</source>
        <translation>search contact in the call log</translation>
    </message>
    <message>
        <source>In connessione ...</source>
        <translation>Connecting ...</translation>
    </message>
    <message>
        <source>&amp;Prenota chiamata</source>
        <translation>&amp;Book call</translation>
    </message>
    <message>
        <source>&amp;Annulla prenotazione chiamata</source>
        <translation>&amp;Cancel call booking</translation>
    </message>
    <message>
        <source>&amp;Impostazioni</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>Invia &amp;log al supporto tecnico</source>
        <translation>Send &amp;log to technical support</translation>
    </message>
    <message>
        <source>Mi&amp;nimizza</source>
        <translation>Mi&amp;nimise</translation>
    </message>
    <message>
        <source>&amp;Ripristina</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>&amp;Esci</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Connetti a ZelvanoPBX</source>
        <translation>&amp;Connect to ZelvanoPBX</translation>
    </message>
    <message>
        <source>&amp;Disconnetti da ZelvanoPBX</source>
        <translation>&amp;Disconnect from ZelvanoPBX</translation>
    </message>
    <message>
        <source>&amp;Pausa sulla coda</source>
        <translation>&amp;Pause on the queue</translation>
    </message>
    <message>
        <source>&amp;Chiama</source>
        <translation>&amp;Call</translation>
    </message>
    <message>
        <source>&amp;SMS</source>
        <translation>&amp;SMS</translation>
    </message>
    <message>
        <source>&amp;Preleva</source>
        <translation>&amp;Pick up</translation>
    </message>
    <message>
        <source>&amp;Preleva con invito</source>
        <translation>Pick up with &amp;invitation</translation>
    </message>
    <message>
        <source>&amp;Email</source>
        <translation>&amp;Email</translation>
    </message>
    <message>
        <source>&amp;Trasferisci con offerta</source>
        <translation>&amp;Attended transfer</translation>
    </message>
    <message>
        <source>&amp;Inoltra a</source>
        <translation>&amp;Forward to</translation>
    </message>
    <message>
        <source>&amp;Modifica contatto </source>
        <translation>&amp;Edit contact </translation>
    </message>
    <message>
        <source>&amp;Elimina contatto </source>
        <translation>&amp;Delete contact </translation>
    </message>
    <message>
        <source>&amp;Aggiungi contatto in rubrica</source>
        <translation>&amp;Add contact to the phonebook</translation>
    </message>
    <message>
        <source>&amp;Connetti a ZCTI</source>
        <translation>&amp;Connect to ZCTI</translation>
    </message>
    <message>
        <source>&amp;Disconnetti da ZCTI</source>
        <translation>&amp;Disconnect from ZCTI</translation>
    </message>
    <message>
        <source>Nuove chiamate perse</source>
        <translation>New missed calls</translation>
    </message>
    <message>
        <source>Pannello supervisore code non disponibile</source>
        <translation>Queue supervisor panel not available</translation>
    </message>
    <message>
        <source>Stato Code</source>
        <translation>Queues</translation>
    </message>
    <message>
        <source>Pannello supervisore disponibile</source>
        <translation>Supervisor panel available</translation>
    </message>
    <message>
        <source>Pannello supervisore non disponibile</source>
        <translation>Supervisor panel not available</translation>
    </message>
    <message>
        <source>Invia SMS</source>
        <translation>Send SMS</translation>
    </message>
    <message>
        <source>Invia SMS - Servizio non attivo</source>
        <translation>Send SMS - service not active</translation>
    </message>
    <message>
        <source>Telefono non registrato</source>
        <translation>Phone not registered</translation>
    </message>
    <message>
        <source>Do Not Disturb non attivo</source>
        <translation>Do Not Disturb off</translation>
    </message>
    <message>
        <source>Status: UTENTE CONNESSO</source>
        <translation>Status: USER CONNECTED</translation>
    </message>
    <message>
        <source> - Phone non registrato</source>
        <translation> - Phone not registered</translation>
    </message>
    <message>
        <source> - CTI connesso</source>
        <translation> - CTI connected</translation>
    </message>
    <message>
        <source>Connesso a ZelvanoPBX
in modalità </source>
        <translation>Connected to ZelvanoPBX
in mode </translation>
    </message>
    <message>
        <source> - Disconnesso</source>
        <translation> - Disconnected</translation>
    </message>
    <message>
        <source>Indirizzo del ZelvanoPBX non impostato: inserirlo in Opzioni - Impostazioni</source>
        <translation>ZelvanoPBX address not set: enter it in Options - Settings</translation>
    </message>
    <message>
        <source>ZCTI: INDIRIZZO MANCANTE</source>
        <translation>ZCTI: ADDRESS MISSING</translation>
    </message>
    <message>
        <source>Il telefono associato risponde di nuovo.</source>
        <translation>The associated phone answers again.</translation>
    </message>
    <message>
        <source>Il telefono associato non risponde.
Controllare che sia acceso e collegato alla rete.</source>
        <translation>The associated phone does not answer.
Check that it is switched on and connected to the network.</translation>
    </message>
    <message>
        <source> (non risponde)</source>
        <translation> (not answering)</translation>
    </message>
    <message>
        <source>ZCTI: NON CONNESSO</source>
        <translation>ZCTI: NOT CONNECTED</translation>
    </message>
    <message>
        <source>CODA: N/D</source>
        <translation>QUEUE: N/A</translation>
    </message>
    <message>
        <source>Impossibile connettersi al ZelvanoPBX - Messaggio di errore: </source>
        <translation>Cannot connect to the ZelvanoPBX - error message: </translation>
    </message>
    <message>
        <source>?&lt;br&gt;Tutte chiamate in corso verranno interrotte.</source>
        <translation>?&lt;br&gt;All calls in progress will be ended.</translation>
    </message>
    <message>
        <source> - Chiusura applicazione</source>
        <translation> - Closing the application</translation>
    </message>
    <message>
        <source>Sei sicuro di voler chiudere l'applicazione&lt;br&gt;</source>
        <translation>Do you really want to close the application&lt;br&gt;</translation>
    </message>
    <message>
        <source>Sì</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Utente %1 - %2</source>
        <translation>User %1 - %2</translation>
    </message>
    <message>
        <source>Inoltro incondizionato non attivo</source>
        <translation>Unconditional forwarding off</translation>
    </message>
    <message>
        <source>Nessun messaggio in segreteria</source>
        <translation>No voicemail messages</translation>
    </message>
    <message>
        <source>Casella vocale</source>
        <translation>Voicemail</translation>
    </message>
    <message>
        <source>Servizio Audioconferenza</source>
        <translation>Audio conference service</translation>
    </message>
    <message>
        <source>Servizio DualRing non attivo</source>
        <translation>DualRing service off</translation>
    </message>
    <message>
        <source> - CTI disconnesso</source>
        <translation> - CTI disconnected</translation>
    </message>
    <message>
        <source> continuerà ad essere in esecuzione in background. </source>
        <translation> will keep running in the background. </translation>
    </message>
    <message>
        <source>Per uscire dal programma, selezionare la voce </source>
        <translation>To quit the program, choose </translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source> dal menu contestuale della applicazione.</source>
        <translation> from the application's context menu.</translation>
    </message>
    <message>
        <source>Coda: </source>
        <translation>Queue: </translation>
    </message>
    <message>
        <source>La chiamata in corso con l'utenza </source>
        <translation>The call in progress with </translation>
    </message>
    <message>
        <source> è stata parcheggiata sulla stanza di parcheggio </source>
        <translation> has been parked in parking slot </translation>
    </message>
    <message>
        <source> con un timeout di </source>
        <translation> with a timeout of </translation>
    </message>
    <message>
        <source> secondi.</source>
        <translation> seconds.</translation>
    </message>
    <message>
        <source> - Nuova chiamata</source>
        <translation> - New call</translation>
    </message>
    <message>
        <source> - Errore</source>
        <translation> - Error</translation>
    </message>
    <message>
        <source>Il trasferimento non può essere completato: ZelvanoPBX non ha segnalato entrambe le chiamate. Riprovare tra poco, oppure annullare il trasferimento.</source>
        <translation>The transfer cannot be completed: ZelvanoPBX has not reported both calls. Try again shortly, or cancel the transfer.</translation>
    </message>
    <message>
        <source>Il trasferimento a %1 non è riuscito: %2.
Il chiamante è rimasto in attesa.</source>
        <translation>The transfer to %1 failed: %2.
The caller is still on hold.</translation>
    </message>
    <message>
        <source>Il campo contenente il numero verso cui redirigere la chiamata non può essere vuoto.</source>
        <translation>The field with the number to forward the call to cannot be empty.</translation>
    </message>
    <message>
        <source>- Inoltro incondizionato attivo </source>
        <translation>- Unconditional forwarding on </translation>
    </message>
    <message>
        <source>Inoltro incondizionato attivo </source>
        <translation>Unconditional forwarding on </translation>
    </message>
    <message>
        <source>su </source>
        <translation>to </translation>
    </message>
    <message>
        <source>Dual ring: </source>
        <translation>Dual ring: </translation>
    </message>
    <message>
        <source> - ATTIVO</source>
        <translation> - ON</translation>
    </message>
    <message>
        <source> - NON ATTIVO</source>
        <translation> - OFF</translation>
    </message>
    <message>
        <source>DualRing attivo - numero associato </source>
        <translation>DualRing on - associated number </translation>
    </message>
    <message>
        <source>DualRing NON attivo - numero associato </source>
        <translation>DualRing OFF - associated number </translation>
    </message>
    <message>
        <source>- DND attivo</source>
        <translation>- DND on</translation>
    </message>
    <message>
        <source>Do Not Disturb attivo</source>
        <translation>Do Not Disturb on</translation>
    </message>
    <message>
        <source>DualRing non attivo</source>
        <translation>DualRing off</translation>
    </message>
    <message>
        <source>DualRing attivo sul numero </source>
        <translation>DualRing on for number </translation>
    </message>
    <message>
        <source>Sono presenti </source>
        <translation>There are </translation>
    </message>
    <message>
        <source> messaggi in segreteria.</source>
        <translation> voicemail messages.</translation>
    </message>
    <message>
        <source>Casella vocale - </source>
        <translation>Voicemail - </translation>
    </message>
    <message>
        <source>Casella vocale - Nessun messaggio in segreteria.</source>
        <translation>Voicemail - no messages.</translation>
    </message>
    <message>
        <source>Clicca sul pulsante per chiamare 
il numero </source>
        <translation>Click the button to call 
the number </translation>
    </message>
    <message>
        <source>
(chiamata esterna)</source>
        <translation>
(external call)</translation>
    </message>
    <message>
        <source> - DND attivo</source>
        <translation> - DND on</translation>
    </message>
    <message>
        <source> - Inoltro attivo</source>
        <translation> - Forwarding on</translation>
    </message>
    <message>
        <source> - In pausa</source>
        <translation> - Paused</translation>
    </message>
    <message>
        <source> - Parz. In pausa</source>
        <translation> - Partly paused</translation>
    </message>
    <message>
        <source> - Phone registrato</source>
        <translation> - Phone registered</translation>
    </message>
    <message>
        <source>nessuno</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Tel. associato: </source>
        <translation>Associated phone: </translation>
    </message>
    <message>
        <source>Errore di autenticazione sul telefono associato.
Controllare username e password del telefono nelle impostazioni.</source>
        <translation>Authentication error on the associated phone.
Check the phone user name and password in the settings.</translation>
    </message>
    <message>
        <source>Stato Code: ATTIVE</source>
        <translation>Queue status: ACTIVE</translation>
    </message>
    <message>
        <source>&amp;Pausa su tutte le code</source>
        <translation>&amp;Pause on all queues</translation>
    </message>
    <message>
        <source>Stato Code: IN PAUSA</source>
        <translation>Queue status: PAUSED</translation>
    </message>
    <message>
        <source>Stato Code: PARZ.IN PAUSA</source>
        <translation>Queue status: PARTLY PAUSED</translation>
    </message>
    <message>
        <source>&amp;Annullare tutte le pause</source>
        <translation>&amp;Cancel all pauses</translation>
    </message>
    <message>
        <source> - Invio SMS</source>
        <translation> - Send SMS</translation>
    </message>
    <message>
        <source>Impossibile inviare l&apos;SMS: non si è connessi al ZelvanoPBX.</source>
        <translation>Unable to send the SMS: not connected to the ZelvanoPBX.</translation>
    </message>
    <message>
        <source>SMS correttamente inviato</source>
        <translation>SMS sent successfully</translation>
    </message>
    <message>
        <source>Si è riscontrato un problema nel cambiare lo stato "onhold" sulla linea %1.</source>
        <translation>A problem occurred while changing the "onhold" state on line %1.</translation>
    </message>
    <message>
        <source> disconnessa.</source>
        <translation> disconnected.</translation>
    </message>
    <message>
        <source>Avvia chiamata</source>
        <translation>Start call</translation>
    </message>
    <message>
        <source>Telefono registrato</source>
        <translation>Phone registered</translation>
    </message>
    <message>
        <source>Avvia chiamata - telefono non registrato</source>
        <translation>Start call - phone not registered</translation>
    </message>
    <message>
        <source> - Errore critico</source>
        <translation> - Critical error</translation>
    </message>
    <message>
        <source>Il motore SIP ha restituito il seguente errore: </source>
        <translation>The SIP engine returned the following error: </translation>
    </message>
    <message>
        <source>Il telefono non può essere avviato: non è possibile scrivere le sue impostazioni (%1).
%2
Contattare l&apos;amministratore di sistema per correggere il problema.</source>
        <translation>The phone cannot be started: its settings (%1) cannot be written.
%2
Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Controllare lo spazio libero e i permessi della cartella %1.</source>
        <translation>Check the free space and the permissions of the folder %1.</translation>
    </message>
    <message>
        <source>Chiamata in ingresso non risposta</source>
        <translation>Incoming call not answered</translation>
    </message>
    <message>
        <source>Chiamata in ingresso risposta</source>
        <translation>Incoming call answered</translation>
    </message>
    <message>
        <source>Chiamata in uscita non risposta</source>
        <translation>Outgoing call not answered</translation>
    </message>
    <message>
        <source>Chiamata in uscita risposta</source>
        <translation>Outgoing call answered</translation>
    </message>
    <message>
        <source>Chiamata locale in ingresso non risposta</source>
        <translation>Local incoming call not answered</translation>
    </message>
    <message>
        <source>Chiamata locale in ingresso risposta</source>
        <translation>Local incoming call answered</translation>
    </message>
    <message>
        <source>Chiamata locale in uscita non risposta</source>
        <translation>Local outgoing call not answered</translation>
    </message>
    <message>
        <source>Chiamata locale in uscita risposta</source>
        <translation>Local outgoing call answered</translation>
    </message>
    <message>
        <source>Deviato in segreteria telefonica</source>
        <translation>Sent to voicemail</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Direzione della chiamata</source>
        <translation>Call direction</translation>
    </message>
    <message>
        <source>Utente</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Contatto</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Servizio Click-to-Call verso il numero </source>
        <translation>Click-to-Call service to number </translation>
    </message>
    <message>
        <source>Chiamata in arrivo dal numero
</source>
        <translation>Incoming call from number
</translation>
    </message>
    <message>
        <source> - Inoltro di chiamata</source>
        <translation> - Call forwarding</translation>
    </message>
    <message>
        <source>Numero a cui vuoi trasferire la chiamata:</source>
        <translation>Number to transfer the call to:</translation>
    </message>
    <message>
        <source>Attualmente si è impegnati in un'altra conversazione.
Si desidera mettere in attesa la chiamata in corso e avviarne una nuova?</source>
        <translation>You are already in another conversation.
Do you want to put the current call on hold and start a new one?</translation>
    </message>
    <message>
        <source>Prelievo da </source>
        <translation>Pick-up from </translation>
    </message>
    <message>
        <source>Prelievo</source>
        <translation>Pick-up</translation>
    </message>
    <message>
        <source>Digita il numero a cui trasferire</source>
        <translation>Type the number to transfer to</translation>
    </message>
    <message>
        <source>Cerca l'interno a cui trasferire</source>
        <translation>Search the extension to transfer to</translation>
    </message>
    <message>
        <source>Cerca il contatto a cui trasferire</source>
        <translation>Search the contact to transfer to</translation>
    </message>
    <message>
        <source> - Trasferimento cieco di chiamata</source>
        <translation> - Blind call transfer</translation>
    </message>
    <message>
        <source>Inserire il numero a cui trasferire la chiamata:</source>
        <translation>Enter the number to transfer the call to:</translation>
    </message>
    <message>
        <source>Interno occupato</source>
        <translation>Extension busy</translation>
    </message>
    <message>
        <source>L'interno </source>
        <translation>Extension </translation>
    </message>
    <message>
        <source> a cui si vuole inoltrare la chiamata è occupato.
Si desidera comunque procedere all'inoltro?</source>
        <translation> you want to forward the call to is busy.
Do you want to forward it anyway?</translation>
    </message>
    <message>
        <source>Digita il numero 
a cui trasferire</source>
        <translation>Type the number 
to transfer to</translation>
    </message>
    <message>
        <source> - Trasferimento chiamata con offerta</source>
        <translation> - Attended call transfer</translation>
    </message>
    <message>
        <source>Chiamata in arrivo dal numero</source>
        <translation>Incoming call from number</translation>
    </message>
    <message>
        <source>Chiamata in arrivo da</source>
        <translation>Incoming call from</translation>
    </message>
    <message>
        <source>Richiesta errata</source>
        <translation>Bad request</translation>
    </message>
    <message>
        <source>Non autorizzata</source>
        <translation>Unauthorized</translation>
    </message>
    <message>
        <source>Numero non trovato</source>
        <translation>Number not found</translation>
    </message>
    <message>
        <source>Temp. non disponibile</source>
        <translation>Temp. unavailable</translation>
    </message>
    <message>
        <source>Occupato</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>Audio incompatibile</source>
        <translation>Incompatible audio</translation>
    </message>
    <message>
        <source>E&apos; necessario specificare un numero da chiamare</source>
        <translation>Enter a number to call</translation>
    </message>
    <message>
        <source>Non ci sono più linee VoIP disponibili. Numero Linee: </source>
        <translation>No more VoIP lines available. Number of lines: </translation>
    </message>
    <message>
        <source>Non ci sono più linee VoIP disponibili</source>
        <translation>No more VoIP lines available</translation>
    </message>
    <message>
        <source>Codice errore </source>
        <translation>Error code </translation>
    </message>
    <message>
        <source>Messaggio ricevuto da </source>
        <translation>Message received from </translation>
    </message>
    <message>
        <source>Chiama: </source>
        <translation>Call: </translation>
    </message>
    <message>
        <source>Aggiungi </source>
        <translation>Add </translation>
    </message>
    <message>
        <source> alla rubrica</source>
        <translation> to the phonebook</translation>
    </message>
    <message>
        <source>Invia SMS: </source>
        <translation>Send SMS: </translation>
    </message>
    <message>
        <source>Inoltra a: </source>
        <translation>Forward to: </translation>
    </message>
    <message>
        <source>Trasferisci con offerta a: </source>
        <translation>Attended transfer to: </translation>
    </message>
    <message>
        <source>Invia email a: </source>
        <translation>Send email to: </translation>
    </message>
    <message>
        <source>Chat: </source>
        <translation>Chat: </translation>
    </message>
    <message>
        <source>Preleva: </source>
        <translation>Pick up: </translation>
    </message>
    <message>
        <source>Preleva con invito: </source>
        <translation>Pick up with invitation: </translation>
    </message>
    <message>
        <source>Modifica il contatto </source>
        <translation>Edit the contact </translation>
    </message>
    <message>
        <source>Elimina il contatto </source>
        <translation>Delete the contact </translation>
    </message>
    <message>
        <source>Aggiorna contatto</source>
        <translation>Update contact</translation>
    </message>
    <message>
        <source> - Conferma cancellazione contatto</source>
        <translation> - Confirm contact deletion</translation>
    </message>
    <message>
        <source>Sei sicuro di cancellare il contatto </source>
        <translation>Are you sure you want to delete the contact </translation>
    </message>
    <message>
        <source>ZCTI collegato</source>
        <translation>ZCTI connected</translation>
    </message>
    <message>
        <source>ZCTI occupato</source>
        <translation>ZCTI busy</translation>
    </message>
    <message>
        <source>ZCTI non collegato</source>
        <translation>ZCTI not connected</translation>
    </message>
    <message>
        <source>Interno libero</source>
        <translation>Extension free</translation>
    </message>
    <message>
        <source>Interno in conversazione</source>
        <translation>Extension in conversation</translation>
    </message>
    <message>
        <source>Stato dell&apos;interno non disponibile</source>
        <translation>Extension status not available</translation>
    </message>
    <message>
        <source>L&apos;interno sta squillando</source>
        <translation>The extension is ringing</translation>
    </message>
    <message>
        <source>Interno in attesa</source>
        <translation>Extension on hold</translation>
    </message>
    <message>
        <source>Stato Interno non disponibile</source>
        <translation>Extension status not available</translation>
    </message>
    <message>
        <source>Interno remoto</source>
        <translation>Remote extension</translation>
    </message>
    <message>
        <source>Preferito</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>IO</source>
        <translation>ME</translation>
    </message>
    <message>
        <source>Aggiungi nuovo contatto</source>
        <translation>Add new contact</translation>
    </message>
    <message>
        <source>Ritorno da </source>
        <translation>Returned by </translation>
    </message>
    <message>
        <source>Ritorno Trasf.</source>
        <translation>Transfer returned</translation>
    </message>
    <message>
        <source>Contatti e chiamate</source>
        <translation>Contacts and calls</translation>
    </message>
    <message>
        <source>Cerca nel registro chiamate</source>
        <translation>Search the call log</translation>
    </message>
    <message>
        <source>Server CTI connesso</source>
        <translation>CTI server connected</translation>
    </message>
    <message>
        <source>Server CTI non connesso</source>
        <translation>CTI server not connected</translation>
    </message>
    <message>
        <source>Stato delle code non disponibile</source>
        <translation>Queue status not available</translation>
    </message>
    <message>
        <source>Code attive</source>
        <translation>Queues active</translation>
    </message>
    <message>
        <source>In pausa su alcune code</source>
        <translation>Paused on some queues</translation>
    </message>
    <message>
        <source>In pausa su tutte le code</source>
        <translation>Paused on all queues</translation>
    </message>
</context>
<context>
    <name>ZSettingsDialog</name>
    <message>
        <source>Non è possibile leggere le impostazioni dal file %1.
%2
Il programma parte con le impostazioni predefinite; quelle inserite restano in vigore fino alla chiusura del programma, poi vanno perse. Contattare l&apos;amministratore di sistema per correggere il problema.</source>
        <translation>The settings cannot be read from the file %1.
%2
The program starts with the default settings; those entered stay in force until the program is closed, then they are lost. Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Impostazioni non leggibili</source>
        <translation>Settings cannot be read</translation>
    </message>
    <message>
        <source>Controllare lo spazio libero e i permessi della cartella %1.</source>
        <translation>Check the free space and the permissions of the folder %1.</translation>
    </message>
    <message>
        <source>Non è possibile salvare le impostazioni nel file %1.
%2
Le impostazioni restano in vigore fino alla chiusura del programma, poi vanno perse. Contattare l&apos;amministratore di sistema per correggere il problema.</source>
        <translation>The settings cannot be saved to the file %1.
%2
The settings stay in force until the program is closed, then they are lost. Please contact your system administrator to fix the problem.</translation>
    </message>
    <message>
        <source>Impostazioni non salvate</source>
        <translation>Settings not saved</translation>
    </message>
    <message>
        <source>Impostazioni</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Vers. </source>
        <translation>Vers. </translation>
    </message>
    <message>
        <source>Impostazioni CTI</source>
        <translation>CTI settings</translation>
    </message>
    <message>
        <source>Modalità applicativa</source>
        <translation>Operating mode</translation>
    </message>
    <message>
        <source>Seleziona lingua</source>
        <translation>Select language</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Inglese</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Spagnolo</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Selezionare la modalità di utilizzo</source>
        <translation>Select the operating mode</translation>
    </message>
    <message>
        <source>Solo CTI</source>
        <translation>CTI only</translation>
    </message>
    <message>
        <source>Telefono fisso (Snom)</source>
        <translation>Desk phone (Snom)</translation>
    </message>
    <message>
        <source>Softphone integrato</source>
        <translation>Built-in softphone</translation>
    </message>
    <message>
        <source>Integrazione telefono (solo Snom)</source>
        <translation>Phone integration (Snom only)</translation>
    </message>
    <message>
        <source>In modalità ZelvanoCTI è possibile pilotare l'apparato telefonico associato, tramite le API native. Questa funzionalità disponibile solo con telefoni Snom e richiede l'inserimento della username e password del telefono.</source>
        <translation>In ZelvanoCTI mode the associated telephone can be driven through its native API. This feature is available with Snom phones only and requires the phone's user name and password.</translation>
    </message>
    <message>
        <source>Telefono associato:</source>
        <translation>Associated phone:</translation>
    </message>
    <message>
        <source>IP telefono:</source>
        <translation>Phone IP:</translation>
    </message>
    <message>
        <source>Username telefono:</source>
        <translation>Phone user name:</translation>
    </message>
    <message>
        <source>Password telefono:</source>
        <translation>Phone password:</translation>
    </message>
    <message>
        <source>Servizi ZCTI</source>
        <translation>ZCTI services</translation>
    </message>
    <message>
        <source>Servizio Drop-to-Call</source>
        <translation>Drop-to-Call service</translation>
    </message>
    <message>
        <source>Servizio Copy-to-call (solo per chiamare utenze esterne)</source>
        <translation>Copy-to-Call service (external numbers only)</translation>
    </message>
    <message>
        <source>Avvia minimizzato come icona di sistema</source>
        <translation>Start minimised to the system tray</translation>
    </message>
    <message>
        <source>Importa i contatti di Microsoft Outlook</source>
        <translation>Import Microsoft Outlook contacts</translation>
    </message>
    <message>
        <source>Abilita popup di ricezione chiamata</source>
        <translation>Show a pop-up for incoming calls</translation>
    </message>
    <message>
        <source>Impostazioni ZelvanoCTI</source>
        <translation>ZelvanoCTI settings</translation>
    </message>
    <message>
        <source>Indirizzo IP ZelvanoPBX</source>
        <translation>ZelvanoPBX IP address</translation>
    </message>
    <message>
        <source>Username ZCTI</source>
        <translation>ZCTI user name</translation>
    </message>
    <message>
        <source>Password ZCTI</source>
        <translation>ZCTI password</translation>
    </message>
    <message>
        <source>Mostra caratteri</source>
        <translation>Show characters</translation>
    </message>
    <message>
        <source>Azioni automatiche</source>
        <translation>Automatic actions</translation>
    </message>
    <message>
        <source>Comportamento sulle chiamate in ingresso</source>
        <translation>Behaviour on incoming calls</translation>
    </message>
    <message>
        <source>Impostazioni azione</source>
        <translation>Action settings</translation>
    </message>
    <message>
        <source>Evento</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Ricezione di una chiamata</source>
        <translation>A call rings</translation>
    </message>
    <message>
        <source>Risposta ad una chiamata</source>
        <translation>A call is answered</translation>
    </message>
    <message>
        <source>Chiusura di una chiamata</source>
        <translation>A call ends</translation>
    </message>
    <message>
        <source>Tipologia di azione</source>
        <translation>Action type</translation>
    </message>
    <message>
        <source>Apri un url dinamico</source>
        <translation>Open a dynamic URL</translation>
    </message>
    <message>
        <source>Esegui un processo esterno</source>
        <translation>Run an external program</translation>
    </message>
    <message>
        <source>Azione</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Numero del chiamante</source>
        <translation>Caller's number</translation>
    </message>
    <message>
        <source>Nome del chiamante</source>
        <translation>Caller's name</translation>
    </message>
    <message>
        <source>Azienda del chiamante</source>
        <translation>Caller's company</translation>
    </message>
    <message>
        <source>Reparto del chiamante</source>
        <translation>Caller's department</translation>
    </message>
    <message>
        <source>Numero interno</source>
        <translation>Extension number</translation>
    </message>
    <message>
        <source>ID della chiamata</source>
        <translation>Call ID</translation>
    </message>
    <message>
        <source>Inserisci campo</source>
        <translation>Insert field</translation>
    </message>
    <message>
        <source>Salva azione</source>
        <translation>Save action</translation>
    </message>
    <message>
        <source>Aggiungi azione</source>
        <translation>Add action</translation>
    </message>
    <message>
        <source>Modifica azione</source>
        <translation>Edit action</translation>
    </message>
    <message>
        <source>Elimina azione</source>
        <translation>Delete action</translation>
    </message>
    <message>
        <source>Applica le azioni anche agli interni</source>
        <translation>Apply the actions to extensions too</translation>
    </message>
    <message>
        <source>Applica le azioni anche alle chiamate uscenti</source>
        <translation>Apply the actions to outgoing calls too</translation>
    </message>
    <message>
        <source>Impostazioni audio</source>
        <translation>Audio settings</translation>
    </message>
    <message>
        <source>Impostazioni softphone</source>
        <translation>Softphone settings</translation>
    </message>
    <message>
        <source>IP locale utilizzato</source>
        <translation>Local IP in use</translation>
    </message>
    <message>
        <source>Device per lo speaker</source>
        <translation>Speaker device</translation>
    </message>
    <message>
        <source>Device per il microfono</source>
        <translation>Microphone device</translation>
    </message>
    <message>
        <source>Device per la suoneria</source>
        <translation>Ringtone device</translation>
    </message>
    <message>
        <source>Preferenze Codec Audio</source>
        <translation>Audio codec preferences</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Se abilitato l'applicazione innesca una chiamata
semplicemente trascinandovi sopra una stringa di testo
contenente il numero da chiamare.
L'applicazione provvede in automatico a rimuovere
spazi e altri caratteri speciali.</source>
        <translation>When enabled, the application starts a call
when a piece of text holding the number to call
is simply dragged onto it.
The application removes spaces
and other special characters by itself.</translation>
    </message>
    <message>
        <source>Se abilitato è possibile richiedere l'avvio di una chiamata
semplicemente selezionando la stringa contenente il numero
e copiandola nella clipboard.
Una volta copiata la stringa l'applicazione provvede in automatico
a rimuovere spazi e altri caratteri speciali
e chiede all'utente conferma prima di avviare la chiamata.</source>
        <translation>When enabled, a call can be started
simply by selecting the text holding the number
and copying it to the clipboard.
Once the text is copied, the application removes
spaces and other special characters by itself
and asks the user to confirm before starting the call.</translation>
    </message>
    <message>
        <source>Errore di indirizzamento</source>
        <translation>Address error</translation>
    </message>
    <message>
        <source>L'indirizzo IP fornito per il ZelvanoPBX non è in un formato valido</source>
        <translation>The IP address given for the ZelvanoPBX is not in a valid format</translation>
    </message>
    <message>
        <source>Modificati i parametri principali del ZCTI.</source>
        <translation>The main ZCTI settings have changed.</translation>
    </message>
    <message>
        <source>I cambiamenti relativi alla tipologia di applicazione o alla lingua dell'interfaccia saranno operativi al prossimo riavvio dell'applicazione stessa. Si è sicuri di volere applicare immediatamente le modifiche e riavviare l'applicazione?</source>
        <translation>Changes to the operating mode or to the interface language take effect at the next start of the application. Do you really want to apply the changes now and restart the application?</translation>
    </message>
    <message>
        <source>Cambiare i parametri del softphone richiede la chiusura di eventuali chiamate telefoniche in corso. Si è sicuri di voler applicare immediatamente le modifiche?</source>
        <translation>Changing the softphone settings ends any call in progress. Do you really want to apply the changes now?</translation>
    </message>
    <message>
        <source>Salva e riavvia</source>
        <translation>Save and restart</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>T.A.</source>
        <translation>A.T.</translation>
    </message>
    <message>
        <source>Evento a cui collegare l'azione</source>
        <translation>Event that triggers the action</translation>
    </message>
    <message>
        <source>Tipologia di azione da avviare</source>
        <translation>Type of action to start</translation>
    </message>
    <message>
        <source>Dettaglio azione</source>
        <translation>Action details</translation>
    </message>
    <message>
        <source>Chiamata in arrivo (squillo)</source>
        <translation>Incoming call (ringing)</translation>
    </message>
    <message>
        <source>Chiusura di una chiamata (riaggancio)</source>
        <translation>Call ended (hang-up)</translation>
    </message>
    <message>
        <source>Apri un Url personalizzato</source>
        <translation>Open a custom URL</translation>
    </message>
    <message>
        <source>Esegui un processo o uno script</source>
        <translation>Run a program or a script</translation>
    </message>
    <message>
        <source>Errore</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Il campo "Azione" non può essere vuoto</source>
        <translation>The "Action" field cannot be empty</translation>
    </message>
    <message>
        <source>Conferma cancellazione azione</source>
        <translation>Confirm action deletion</translation>
    </message>
    <message>
        <source>Si è sicuri di voler cancellare questa azione?</source>
        <translation>Do you really want to delete this action?</translation>
    </message>
    <message>
        <source>Sembra che sia la prima volta che si esegue ZCTI. Prego inserire i dati di connessione al ZelvanoPBX.</source>
        <translation>This seems to be the first time ZCTI runs. Please enter the connection details of the ZelvanoPBX.</translation>
    </message>
    <message>
        <source>nessuno</source>
        <translation>none</translation>
    </message>
    <message>
        <source> - Versione firmware non compatibile</source>
        <translation> - Incompatible firmware version</translation>
    </message>
    <message>
        <source>Il telefono </source>
        <translation>The phone </translation>
    </message>
    <message>
        <source> associato a questa identità ha un firmware la cui versione non consente l'uso delle api specifiche.
E' necessario che il telefono abbia una versione firmware superiore o uguale alla 8.7.3.
</source>
        <translation> associated with this identity has a firmware version that does not allow the use of its specific API.
The phone needs firmware version 8.7.3 or later.
</translation>
    </message>
    <message>
        <source>Il client funzionerà senza il supporto avanzato del telefono.</source>
        <translation>The client will work without the advanced phone support.</translation>
    </message>
</context>
<context>
    <name>ZSettingsFiles</name>
    <message>
        <source>Il disco della cartella %1 è pieno.</source>
        <translation>The disk of the folder %1 is full.</translation>
    </message>
    <message>
        <source>La cartella %1 non esiste e non può essere creata.</source>
        <translation>The folder %1 does not exist and cannot be created.</translation>
    </message>
    <message>
        <source>%1 non è una cartella.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>La cartella %1 appartiene a un altro utente (%2).</source>
        <translation>The folder %1 belongs to another user (%2).</translation>
    </message>
    <message>
        <source>La cartella %1 non è accessibile in scrittura.</source>
        <translation>The folder %1 cannot be written to.</translation>
    </message>
    <message>
        <source>%1 è una cartella, non un file.</source>
        <translation>%1 is a folder, not a file.</translation>
    </message>
    <message>
        <source>Il file %1 non è leggibile o scrivibile.</source>
        <translation>The file %1 cannot be read or written.</translation>
    </message>
    <message>
        <source>Il file %1 è di sola lettura.</source>
        <translation>The file %1 is read-only.</translation>
    </message>
</context>
<context>
    <name>ZspMainWidget</name>
    <message>
        <source>Rimuovi %1 dalla coda &quot;%2&quot;</source>
        <translation>Remove %1 from queue &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Aggiungi %1 alla coda &quot;%2&quot;</source>
        <translation>Add %1 to queue &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 nella coda &quot;%2&quot;</source>
        <translation>%1 in queue &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Utenti in coda</source>
        <translation>Callers in queue</translation>
    </message>
    <message>
        <source>Ch. più antica</source>
        <translation>Oldest call</translation>
    </message>
    <message>
        <source>T.M. attesa</source>
        <translation>Avg. wait</translation>
    </message>
    <message>
        <source>Operatori</source>
        <translation>Agents</translation>
    </message>
    <message>
        <source>Ch. perse
(periodo)</source>
        <translation>Missed calls
(period)</translation>
    </message>
    <message>
        <source>Ch. servite
(periodo)</source>
        <translation>Answered calls
(period)</translation>
    </message>
    <message>
        <source>T.M. attesa
(periodo)</source>
        <translation>Avg. wait
(period)</translation>
    </message>
    <message>
        <source>T.M. conv.
(periodo)</source>
        <translation>Avg. talk
(period)</translation>
    </message>
    <message>
        <source>Ultima ora</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <source>Oggi</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Ieri</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>Settimana corrente</source>
        <translation>This week</translation>
    </message>
    <message>
        <source>Mese corrente</source>
        <translation>This month</translation>
    </message>
    <message>
        <source>Mese precedente</source>
        <translation>Last month</translation>
    </message>
    <message>
        <source>Ultimi 30gg</source>
        <translation>Last 30 days</translation>
    </message>
    <message>
        <source>Ultimi 60gg</source>
        <translation>Last 60 days</translation>
    </message>
    <message>
        <source>Ultimi 90gg</source>
        <translation>Last 90 days</translation>
    </message>
    <message>
        <source>Stato Interno non disponibile</source>
        <translation>Extension status not available</translation>
    </message>
    <message>
        <source>Interno libero</source>
        <translation>Extension free</translation>
    </message>
    <message>
        <source>Interno in conversazione</source>
        <translation>Extension in conversation</translation>
    </message>
    <message>
        <source>Interno occupato</source>
        <translation>Extension busy</translation>
    </message>
    <message>
        <source>Stato dell'interno non disponibile</source>
        <translation>Extension status not available</translation>
    </message>
    <message>
        <source>L'interno sta squillando</source>
        <translation>The extension is ringing</translation>
    </message>
    <message>
        <source>Interno in attesa</source>
        <translation>Extension on hold</translation>
    </message>
    <message>
        <source>Operatori Disponibili/Occupati/In pausa/Non registrati</source>
        <translation>Agents available/busy/paused/not registered</translation>
    </message>
    <message>
        <source>Statistiche delle code</source>
        <translation>Queue statistics</translation>
    </message>
    <message>
        <source>Operatori delle code</source>
        <translation>Queue agents</translation>
    </message>
    <message>
        <source>Periodo delle statistiche</source>
        <translation>Statistics period</translation>
    </message>
</context>
<context>
    <name>dlgContactEdit</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Aggiungi nuovo contatto</source>
        <translation>Add new contact</translation>
    </message>
    <message>
        <source>Nome (*)</source>
        <translation>First name (*)</translation>
    </message>
    <message>
        <source>Cognome (*)</source>
        <translation>Last name (*)</translation>
    </message>
    <message>
        <source>Ente</source>
        <translation>Organisation</translation>
    </message>
    <message>
        <source>Reparto</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Num. Telefono (*)</source>
        <translation>Phone no. (*)</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>dlgZphone</name>
    <message>
        <source>Inserire il numero di redirezione</source>
        <translation>Enter the number to forward to</translation>
    </message>
</context>
<context>
    <name>dropWidget</name>
    <message>
        <source>Servizio Drop-to-Call</source>
        <translation>Drop-to-Call service</translation>
    </message>
</context>
<context>
    <name>operatorInfoWdg</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Riattiva</source>
        <translation>Resume</translation>
    </message>
</context>
<context>
    <name>pauseAgeText</name>
    <message>
        <source>%1g %2</source>
        <comment>days, then hours:minutes:seconds</comment>
        <translation>%1d %2</translation>
    </message>
</context>
<context>
    <name>wdgActiveLine</name>
    <message>
        <source> con </source>
        <translation> with </translation>
    </message>
    <message>
        <source>Trasferisci senza offerta</source>
        <translation>Forward without consultation</translation>
    </message>
    <message>
        <source>Zelvano SoftPhone</source>
        <translation>Zelvano SoftPhone</translation>
    </message>
    <message>
        <source>In connessione...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inoltra la chiamata&lt;br/&gt;senza offerta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Forward the call&lt;br/&gt;without consultation&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Trasferisci la chiamata&lt;br/&gt;con offerta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Transfer the call&lt;br/&gt;with consultation&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Parcheggia la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Park the call&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Metti in pausa&lt;br/&gt;la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Put the call&lt;br/&gt;on hold&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Registra la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Record the call&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Chiudi la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;End the call&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Trasferisci sul cellulare&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Transfer to the mobile phone&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Annulla trasferimento della chiamata</source>
        <translation>Cancel the call transfer</translation>
    </message>
    <message>
        <source>Avvio chiamata...</source>
        <translation>Starting call...</translation>
    </message>
    <message>
        <source>Ch. in corso</source>
        <translation>Call in progress</translation>
    </message>
    <message>
        <source>Trasf. in corso</source>
        <translation>Transfer in progress</translation>
    </message>
    <message>
        <source>Ch. conclusa</source>
        <translation>Call ended</translation>
    </message>
    <message>
        <source>Trasferimento a %1 in corso</source>
        <translation>Transfer to %1 in progress</translation>
    </message>
</context>
<context>
    <name>wdgAddDynamicOperator</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Aggiungi operatore</source>
        <translation>Add agent</translation>
    </message>
    <message>
        <source>Alla coda &quot;%1&quot;</source>
        <translation>To queue &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Operatore da aggiungere alla coda &quot;%1&quot;</source>
        <translation>Agent to add to queue &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>wdgBalloonMessage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>#wdgBalloonMessage
{
	background-image: url(:/images/baloon.png);
	font-size: 10px;
	font-weight: normal;
}</source>
        <translation>#wdgBalloonMessage
{
	background-image: url(:/images/baloon.png);
	font-size: 10px;
	font-weight: normal;
}</translation>
    </message>
    <message>
        <source>Visita il sito di ZelvanoPBX!</source>
        <translation>Visit ZelvanoPBX website!</translation>
    </message>
    <message>
        <source>color: black;</source>
        <translation>color: black;</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignora la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignore the call&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Numero da chiamare</source>
        <translation>Number to call</translation>
    </message>
    <message>
        <source>Chiamata in arrivo</source>
        <translation>Incoming call</translation>
    </message>
    <message>
        <source>Chiama il numero</source>
        <translation>Call the number</translation>
    </message>
    <message>
        <source>Rispondi</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>Rifiuta</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>Inoltra chiamata</source>
        <translation>Forward call</translation>
    </message>
</context>
<context>
    <name>wdgBookedLine</name>
    <message>
        <source>Clicca qui per riprendere la chiamata</source>
        <translation>Click here to resume the call</translation>
    </message>
    <message>
        <source>#wdgBookedLine
{
	border: 1px solid black;
	background-color: qlineargradient(spread:reflect, x1:0, y1:0, x2:0, y2:0.5, stop:0 rgb(85, 170, 255), stop:1 rgb(85, 190, 255));
	color: #383838;
	border-radius: 4px;
}

QLabel
{
	font: bold 9pt "Helvetica";
	color: #383838;
}</source>
        <translation>#wdgBookedLine
{
	border: 1px solid black;
	background-color: qlineargradient(spread:reflect, x1:0, y1:0, x2:0, y2:0.5, stop:0 rgb(85, 170, 255), stop:1 rgb(85, 190, 255));
	color: #383838;
	border-radius: 4px;
}

QLabel
{
	font: bold 9pt "Helvetica";
	color: #383838;
}</translation>
    </message>
    <message>
        <source>Chiamata Prenotata</source>
        <translation>Booked call</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cancella prenotazione&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cancel booking&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>wdgChatMsg</name>
    <message>
        <source>#wdgChatMsg
{
background-color: rgb(110, 255, 255);
}

#lblSender
{
color: rgb(0, 145, 255);
}

#lblTime
{
color: darkgray;
}

#lblMsg
{
color: black;
}</source>
        <translation>#wdgChatMsg
{
background-color: rgb(110, 255, 255);
}

#lblSender
{
color: rgb(0, 145, 255);
}

#lblTime
{
color: darkgray;
}

#lblMsg
{
color: black;
}</translation>
    </message>
</context>
<context>
    <name>wdgChatTab</name>
    <message>
        <source>Impossibile inviare il messaggio: non si è connessi al ZelvanoPBX.</source>
        <translation>Unable to send the message: not connected to the ZelvanoPBX.</translation>
    </message>
    <message>
        <source>#wdgChatTab 
{background-color: rgb(255, 255, 255);}

#txtChatHistory
{
	border: 1px solid gray;	
}</source>
        <translation>#wdgChatTab 
{background-color: rgb(255, 255, 255);}

#txtChatHistory
{
	border: 1px solid gray;	
}</translation>
    </message>
    <message>
        <source>Salva la chat su file</source>
        <translation>Save the chat to a file</translation>
    </message>
    <message>
        <source>Invia la chat per e-mail</source>
        <translation>Send the chat by e-mail</translation>
    </message>
    <message>
        <source>scrivi messaggio</source>
        <translation>write a message</translation>
    </message>
    <message>
        <source>Chat con </source>
        <translation>Chat with </translation>
    </message>
    <message>
        <source>IO</source>
        <translation>ME</translation>
    </message>
    <message>
        <source>utente %1 non collegato</source>
        <translation>user %1 not connected</translation>
    </message>
    <message>
        <source>Salva la chat su File</source>
        <translation>Save the chat to a file</translation>
    </message>
    <message>
        <source>txt (*.txt)</source>
        <translation>txt (*.txt)</translation>
    </message>
    <message>
        <source>Invio Chat del </source>
        <translation>Chat sent on </translation>
    </message>
    <message>
        <source>Messaggio</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Messaggi</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Utente %1 collegato</source>
        <translation>User %1 connected</translation>
    </message>
    <message>
        <source>Utente %1 non collegato</source>
        <translation>User %1 not connected</translation>
    </message>
</context>
<context>
    <name>wdgIncomingCallLine</name>
    <message>
        <source> da </source>
        <translation> from </translation>
    </message>
    <message>
        <source>Zelvano SoftPhone</source>
        <translation>Zelvano SoftPhone</translation>
    </message>
    <message>
        <source>Chiamata in arrivo</source>
        <translation>Incoming call</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rispondi&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Answer&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rifiuta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Reject&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inoltra chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Forward call&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignora&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignore&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>wdgOnHoldLine</name>
    <message>
        <source> da </source>
        <translation> from </translation>
    </message>
    <message>
        <source>Zelvano SoftPhone</source>
        <translation>Zelvano SoftPhone</translation>
    </message>
    <message>
        <source>Clicca qui per riprendere la chiamata</source>
        <translation>Click here to resume the call</translation>
    </message>
    <message>
        <source>#wdgOnHoldLine
{
	border: 1px solid black;
	border-radius: 4px;
	color: #383838;
	background-color: qlineargradient(spread:reflect, x1:0, y1:0, x2:0, y2:0.494, stop:0 rgba(200, 200, 200, 255), stop:1 rgba(220, 220, 220, 255));
}

QLabel
{
	font: 9pt "Helvetica";
	color: #383838;
}

#lblSpeaker
{
	font-weight: bold;
}</source>
        <translation>#wdgOnHoldLine
{
	border: 1px solid black;
	border-radius: 4px;
	color: #383838;
	background-color: qlineargradient(spread:reflect, x1:0, y1:0, x2:0, y2:0.494, stop:0 rgba(200, 200, 200, 255), stop:1 rgba(220, 220, 220, 255));
}

QLabel
{
	font: 9pt "Helvetica";
	color: #383838;
}

#lblSpeaker
{
	font-weight: bold;
}</translation>
    </message>
    <message>
        <source>Chiamata in attesa</source>
        <translation>Call on hold</translation>
    </message>
    <message>
        <source>SIP Account - %1</source>
        <translation>SIP Account - %1</translation>
    </message>
    <message>
        <source>Riprendi la chiamata</source>
        <translation>Resume the call</translation>
    </message>
</context>
<context>
    <name>wdgOperatorInfo</name>
    <message>
        <source>Chiamate prese: %1</source>
        <translation>Calls taken: %1</translation>
    </message>
    <message>
        <source>membro dinamico</source>
        <translation>dynamic member</translation>
    </message>
    <message>
        <source>in pausa da %1</source>
        <translation>paused for %1</translation>
    </message>
    <message>
        <source>attivo da %1</source>
        <translation>active for %1</translation>
    </message>
    <message>
        <source>ultima chiamata: %1</source>
        <translation>last call: %1</translation>
    </message>
</context>
<context>
    <name>wdgQueueStats</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Coda d'attesa </source>
        <translation>Queue </translation>
    </message>
    <message>
        <source>Statistiche generali della coda</source>
        <translation>General queue statistics</translation>
    </message>
    <message>
        <source>Chiamate in coda</source>
        <translation>Calls in queue</translation>
    </message>
    <message>
        <source>Numero di utenti in coda</source>
        <translation>Number of callers in queue</translation>
    </message>
    <message>
        <source>Chiamate perse:</source>
        <translation>Missed calls:</translation>
    </message>
    <message>
        <source>Chiamate lavorate:</source>
        <translation>Handled calls:</translation>
    </message>
    <message>
        <source>T. m. di attesa (mm:ss):</source>
        <translation>Avg. wait (mm:ss):</translation>
    </message>
    <message>
        <source>T. m. di convers. (mm:ss):</source>
        <translation>Avg. talk (mm:ss):</translation>
    </message>
    <message>
        <source>Ultima chiamata:</source>
        <translation>Last call:</translation>
    </message>
    <message>
        <source>Statistiche personali</source>
        <translation>Personal statistics</translation>
    </message>
    <message>
        <source>Chiamate prese</source>
        <translation>Calls taken</translation>
    </message>
    <message>
        <source>Stato sulla coda: -</source>
        <translation>Queue status: -</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stato sulla coda: ATTIVO</source>
        <translation>Queue status: ACTIVE</translation>
    </message>
    <message>
        <source>Stato sulla coda: IN PAUSA</source>
        <translation>Queue status: PAUSED</translation>
    </message>
    <message>
        <source>Riattiva</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Ultima chiamata servita in data: </source>
        <translation>Last call answered on: </translation>
    </message>
    <message>
        <source>IO</source>
        <translation>ME</translation>
    </message>
    <message>
        <source>%1 nella coda &quot;%2&quot;</source>
        <translation>%1 in queue &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>wdgQueues</name>
    <message>
        <source>Code d'attesa</source>
        <translation>Queues</translation>
    </message>
</context>
<context>
    <name>wdgSms</name>
    <message>
        <source>Invio SMS</source>
        <translation>Send SMS</translation>
    </message>
    <message>
        <source>#wdgSms
{
	background-color: white;
	font: bold 9pt "Helvetica";
}

QLabel, #txtSmsDest, #txtSmsMsg
{
	font: bold 9pt "Helvetica";
}</source>
        <translation>#wdgSms
{
	background-color: white;
	font: bold 9pt "Helvetica";
}

QLabel, #txtSmsDest, #txtSmsMsg
{
	font: bold 9pt "Helvetica";
}</translation>
    </message>
    <message>
        <source>Destinatario: </source>
        <translation>Recipient: </translation>
    </message>
    <message>
        <source>Testo del messaggio</source>
        <translation>Message text</translation>
    </message>
    <message>
        <source>160 caratteri residui</source>
        <translation>160 characters left</translation>
    </message>
    <message>
        <source>Invia</source>
        <translation>Send</translation>
    </message>
    <message>
        <source> caratteri disponibili</source>
        <translation> characters left</translation>
    </message>
</context>
<context>
    <name>wdgZelvanoPhone</name>
    <message>
        <source>ZelvanoCTI</source>
        <translation>ZelvanoCTI</translation>
    </message>
    <message>
        <source>#wdgZelvanoPhone, #queueTabWidget { background-color: white; }
#tabContactsWidget, #tvCdr, QLabel, QTextEdit, QLineEdit, QCheckBox, QComboBox, QDateEdit, QMenu, QGroupBox, QMenuBar { font-weight: 75; font-size: 12px; font-family: Arial; }
#btnSendSMS { font-weight: bold; font-size: 12px; font-family: "Arial narrow"; }
QFrame { border: none; }
#tvFavourites, #tvExtensions, #tvContacts, #cdrStckWidget { border: 1px solid gray; font-weight: 75; font-size: 12px; font-family: Arial; }
#qscrollArea { border-top: 1px solid gray; font-weight: 75; font-size: 12px; font-family: Arial; }
#frUpdating { border: 1px solid gray; font-weight: 75; font-size: 12px; font-family: Arial; background-color: white; }
CustomTreeView::item { border: 1px solid rgb(227, 227, 227); border-left-color: transparent; border-right-color: transparent; border-top-color: transparent; }</source>
        <translation>#wdgZelvanoPhone, #queueTabWidget { background-color: white; }
#tabContactsWidget, #tvCdr, QLabel, QTextEdit, QLineEdit, QCheckBox, QComboBox, QDateEdit, QMenu, QGroupBox, QMenuBar { font-weight: 75; font-size: 12px; font-family: Arial; }
#btnSendSMS { font-weight: bold; font-size: 12px; font-family: "Arial narrow"; }
QFrame { border: none; }
#tvFavourites, #tvExtensions, #tvContacts, #cdrStckWidget { border: 1px solid gray; font-weight: 75; font-size: 12px; font-family: Arial; }
#qscrollArea { border-top: 1px solid gray; font-weight: 75; font-size: 12px; font-family: Arial; }
#frUpdating { border: 1px solid gray; font-weight: 75; font-size: 12px; font-family: Arial; background-color: white; }
CustomTreeView::item { border: 1px solid rgb(227, 227, 227); border-left-color: transparent; border-right-color: transparent; border-top-color: transparent; }</translation>
    </message>
    <message>
        <source>Numero da chiamare</source>
        <translation>Number to call</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Avvia chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Start call&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Avvia chiamata</source>
        <translation>Start call</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Mute/Unmute Output Audio</source>
        <translation>Mute/Unmute Output Audio</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Mute/Unmute Input Audio&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Mute/Unmute Input Audio&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Cerca contatto</source>
        <translation>Search contact</translation>
    </message>
    <message>
        <source>Preferiti</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>Interni</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>Cerca interno</source>
        <translation>Search extension</translation>
    </message>
    <message>
        <source>Rubrica</source>
        <translation>Phonebook</translation>
    </message>
    <message>
        <source>Aggiungi contatto
in rubrica</source>
        <translation>Add contact
to the phonebook</translation>
    </message>
    <message>
        <source>Aggiungi contatto</source>
        <translation>Add contact</translation>
    </message>
    <message>
        <source>Attendere prego - Importazione contatti in corso...</source>
        <translation>Please wait - importing contacts...</translation>
    </message>
    <message>
        <source>Chiamate</source>
        <translation>Calls</translation>
    </message>
    <message>
        <source>Solo chiamate perse</source>
        <translation>Missed calls only</translation>
    </message>
    <message>
        <source>Da</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Filtro - dalla data</source>
        <translation>Filter - from date</translation>
    </message>
    <message>
        <source>A</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Filtro - alla data</source>
        <translation>Filter - to date</translation>
    </message>
    <message>
        <source>&lt;p align="center"&gt;Non sono presenti chiamate nell'intervallo temporale selezionato.&lt;/p&gt;</source>
        <translation>&lt;p align="center"&gt;There are no calls in the selected period.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Stat. Code</source>
        <translation>Queue stats</translation>
    </message>
    <message>
        <source> Periodo di raccolta delle statistiche:</source>
        <translation> Statistics period:</translation>
    </message>
    <message>
        <source>Da:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>#queuesGui { background-color: white; }</source>
        <translation>#queuesGui { background-color: white; }</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Stato connessione ZCTI&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ZCTI connection status&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stato: NON CONNESSO</source>
        <translation>Status: NOT CONNECTED</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Qualità della chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Call quality&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Opzioni</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Visualizza</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Trasparenza</source>
        <translation>Transparency</translation>
    </message>
    <message>
        <source>Modalità estesa</source>
        <translation>Extended mode</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Modalità ridotta</source>
        <translation>Slim mode</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>adjust Size</source>
        <translation>adjust Size</translation>
    </message>
    <message>
        <source>updateGeometry</source>
        <translation>updateGeometry</translation>
    </message>
    <message>
        <source>Sempre in primo piano</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Inglese</source>
        <translation>English</translation>
    </message>
    <message>
        <source>0% (opaco)</source>
        <translation>0% (opaque)</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20%</translation>
    </message>
    <message>
        <source>40%</source>
        <translation>40%</translation>
    </message>
    <message>
        <source>60%</source>
        <translation>60%</translation>
    </message>
    <message>
        <source>80% (appena visibile)</source>
        <translation>80% (barely visible)</translation>
    </message>
    <message>
        <source>Mostra tastierino numerico</source>
        <translation>Show keypad</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
    <message>
        <source>Mostra pulsanti funzione</source>
        <translation>Show function buttons</translation>
    </message>
</context>
<context>
    <name>zspMainWidget</name>
    <message>
        <source>Zelvano Supervisor Panel</source>
        <translation>Zelvano Supervisor Panel</translation>
    </message>
    <message>
        <source>Da:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>To:</translation>
    </message>
</context>
</TS>
