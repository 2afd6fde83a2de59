<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="it_IT">
<context>
    <name>QObject</name>
    <message>
        <source>Zelvano CTI</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZSettingsDialog</name>
    <message>
        <source>Impostazioni</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vers. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impostazioni CTI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modalità applicativa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seleziona lingua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inglese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spagnolo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selezionare la modalità di utilizzo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solo CTI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Telefono fisso (Snom)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Softphone integrato</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Integrazione telefono (solo Snom)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In modalità ZelvanoCTI è possibile pilotare l&apos;apparato telefonico associato, tramite le API native. Questa funzionalità disponibile solo con telefoni Snom e richiede l&apos;inserimento della username e password del telefono.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Telefono associato:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP telefono:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username telefono:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password telefono:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servizi ZCTI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servizio Drop-to-Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servizio Copy-to-call (solo per chiamare utenze esterne)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Avvia minimizzato come icona di sistema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importa i contatti di Microsoft Outlook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abilita popup di ricezione chiamata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impostazioni ZelvanoCTI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indirizzo IP ZelvanoPBX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username ZCTI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password ZCTI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostra caratteri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Azioni automatiche</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comportamento sulle chiamate in ingresso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impostazioni azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ricezione di una chiamata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Risposta ad una chiamata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chiusura di una chiamata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tipologia di azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apri un url dinamico</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Esegui un processo esterno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Numero del chiamante</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nome del chiamante</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Azienda del chiamante</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reparto del chiamante</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Numero interno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID della chiamata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inserisci campo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Salva azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aggiungi azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modifica azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elimina azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applica le azioni anche agli interni</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applica le azioni anche alle chiamate uscenti</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impostazioni audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impostazioni softphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP locale utilizzato</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device per lo speaker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device per il microfono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device per la suoneria</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferenze Codec Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Salva</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Se abilitato l&apos;applicazione innesca una chiamata
semplicemente trascinandovi sopra una stringa di testo
contenente il numero da chiamare.
L&apos;applicazione provvede in automatico a rimuovere
spazi e altri caratteri speciali.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Se abilitato è possibile richiedere l&apos;avvio di una chiamata
semplicemente selezionando la stringa contenente il numero
e copiandola nella clipboard.
Una volta copiata la stringa l&apos;applicazione provvede in automatico
a rimuovere spazi e altri caratteri speciali
e chiede all&apos;utente conferma prima di avviare la chiamata.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Errore di indirizzamento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L&apos;indirizzo IP fornito per il ZelvanoPBX non è in un formato valido</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modificati i parametri principali del ZCTI.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I cambiamenti relativi alla tipologia di applicazione o alla lingua dell&apos;interfaccia saranno operativi al prossimo riavvio dell&apos;applicazione stessa. Si è sicuri di volere applicare immediatamente le modifiche e riavviare l&apos;applicazione?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cambiare i parametri del softphone richiede la chiusura di eventuali chiamate telefoniche in corso. Si è sicuri di voler applicare immediatamente le modifiche?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Salva e riavvia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T.A.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evento a cui collegare l&apos;azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tipologia di azione da avviare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dettaglio azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chiamata in arrivo (squillo)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chiusura di una chiamata (riaggancio)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apri un Url personalizzato</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Esegui un processo o uno script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Errore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Il campo &quot;Azione&quot; non può essere vuoto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conferma cancellazione azione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si è sicuri di voler cancellare questa azione?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sembra che sia la prima volta che si esegue ZCTI. Prego inserire i dati di connessione al ZelvanoPBX.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
