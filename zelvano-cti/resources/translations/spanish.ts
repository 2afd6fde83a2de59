<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="it_IT">
<context>
    <name>cdrItemDelegate</name>
    <message>
        <source>durata: %1 secondi</source>
        <translation>duración: %1 segundos</translation>
    </message>
    <message>
        <source>durata: 1 secondo</source>
        <translation>duración: 1 segundo</translation>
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
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Cognome</source>
        <translation>Apellido</translation>
    </message>
    <message>
        <source>Azienda</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Dettagli</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Dettagli Azienda</source>
        <translation>Detalles de la empresa</translation>
    </message>
    <message>
        <source>Contatto Outlook</source>
        <translation>Contacto de Outlook</translation>
    </message>
    <message>
        <source>Contatto aziendale</source>
        <translation>Contacto de empresa</translation>
    </message>
    <message>
        <source>Contatto personale</source>
        <translation>Contacto personal</translation>
    </message>
    <message>
        <source>numero fisso </source>
        <translation>número fijo </translation>
    </message>
    <message>
        <source>numero mobile </source>
        <translation>número móvil </translation>
    </message>
    <message>
        <source>indirizzo email </source>
        <translation>dirección de correo </translation>
    </message>
</context>
<context>
    <name>DlgContactEdit</name>
    <message>
        <source>Errore di inserimento</source>
        <translation>Error de introducción</translation>
    </message>
    <message>
        <source>Il valore inserito nel campo Email non è valido.
Prego correggere il valore.</source>
        <translation>El valor del campo Email no es válido.
Corrija el valor.</translation>
    </message>
    <message>
        <source>Il valore inserito nel campo Numero di Telefono non è valido.
Prego correggere il valore.</source>
        <translation>El valor del campo Número de teléfono no es válido.
Corrija el valor.</translation>
    </message>
    <message>
        <source>Dati mancanti</source>
        <translation>Faltan datos</translation>
    </message>
    <message>
        <source>Per salvare il contatto è necessario riempire i campi obbligatori.</source>
        <translation>Para guardar el contacto es necesario rellenar los campos obligatorios.</translation>
    </message>
</context>
<context>
    <name>DlgZphone</name>
    <message>
        <source>Annulla</source>
        <translation>Cancelar</translation>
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
        <translation>Estado ZCTI</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Stato telefono</source>
        <translation>Estado del teléfono</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>Núm.</translation>
    </message>
    <message>
        <source>Numero</source>
        <translation>Número</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Cognome</source>
        <translation>Apellido</translation>
    </message>
    <message>
        <source>Azienda</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Reparto</source>
        <translation>Departamento</translation>
    </message>
    <message>
        <source>Pref.</source>
        <translation>Fav.</translation>
    </message>
    <message>
        <source>Favorito</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>Interno </source>
        <translation>Interno </translation>
    </message>
    <message>
        <source>numero fisso </source>
        <translation>número fijo </translation>
    </message>
    <message>
        <source>numero mobile </source>
        <translation>número móvil </translation>
    </message>
    <message>
        <source>indirizzo email </source>
        <translation>dirección de correo electrónico </translation>
    </message>
</context>
<context>
    <name>LineEditClearButton</name>
    <message>
        <source>Cancella il testo</source>
        <translation>Borrar el texto</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Non è stato trovato un device audio per il microfono valido.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No se ha encontrado un dispositivo de micrófono válido.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Non è stato trovato un device audio di ascolto valido.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No se ha encontrado un dispositivo de audio de escucha válido.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
</context>
<context>
    <name>ZCtiLib</name>
    <message>
        <source>Il server CTI ha rifiutato l&apos;accesso</source>
        <translation>El servidor CTI rechazó el inicio de sesión</translation>
    </message>
    <message>
        <source>Il server CTI non ha risposto all&apos;accesso entro %1 s</source>
        <translation>El servidor CTI no respondió al inicio de sesión en %1 s</translation>
    </message>
    <message>
        <source>Il server CTI non ha completato la connessione sicura entro %1 s</source>
        <translation>El servidor CTI no completó la conexión segura en %1 s</translation>
    </message>
    <message>
        <source>Si è verificato un errore nella modifica della rubrica: </source>
        <translation>Se ha producido un error al modificar la agenda: </translation>
    </message>
    <message>
        <source>Si è verificato un errore nella richiesta di chiamata: </source>
        <translation>Se ha producido un error en la solicitud de llamada: </translation>
    </message>
    <message>
        <source>Si è verificato un errore nell&apos;invio dell&apos;SMS: </source>
        <translation>Se ha producido un error al enviar el SMS: </translation>
    </message>
    <message>
        <source>num. non valido</source>
        <translation>núm. no válido</translation>
    </message>
    <message>
        <source>Uniqueid</source>
        <translation>Uniqueid</translation>
    </message>
    <message>
        <source>Verbosity</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Field1</source>
        <translation>Campo1</translation>
    </message>
    <message>
        <source>Field2</source>
        <translation>Campo2</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Utente</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
</context>
<context>
    <name>ZPEngine</name>
    <message>
        <source>Il telefono non può essere avviato: la porta SIP %1 è già in uso da un altro programma.
Chiudere l'altro programma (o l'altro telefono) e accedere di nuovo.</source>
        <translation>No se puede iniciar el teléfono: el puerto SIP %1 ya está en uso por otro programa.
Cierre el otro programa (o el otro teléfono) e inicie sesión de nuevo.</translation>
    </message>
    <message>
        <source>Il telefono non può essere avviato: il motore SIP ha restituito l'errore %1.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No se puede iniciar el teléfono: el motor SIP devolvió el error %1.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Il device audio per il microfono indicato nelle impostazioni non ha risposto correttamente.
Verrà utilizzato il microfono di default del sistema operativo.</source>
        <translation>El dispositivo de micrófono indicado en la configuración no ha respondido correctamente.
Se utilizará el micrófono predeterminado del sistema operativo.</translation>
    </message>
    <message>
        <source>Il device audio per l'ascolto indicato nelle impostazioni non ha risposto correttamente.
Verrà utilizzato il device audio di default del sistema operativo.</source>
        <translation>El dispositivo de escucha indicado en la configuración no ha respondido correctamente.
Se utilizará el dispositivo de audio predeterminado del sistema operativo.</translation>
    </message>
    <message>
        <source>Non è stato trovato un device audio per la suoneria valido.
Non sarà possibile sentire la suoneria.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No se ha encontrado un dispositivo válido para el timbre.
No será posible oír el timbre.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Il device audio per la suoneria indicato nelle impostazioni non ha risposto correttamente.
Verrà utilizzato il device audio di default del sistema operativo.</source>
        <translation>El dispositivo para el timbre indicado en la configuración no ha respondido correctamente.
Se utilizará el dispositivo de audio predeterminado del sistema operativo.</translation>
    </message>
    <message>
        <source>Errore di comunicazione con il microfono.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>Error de comunicación con el micrófono.
La llamada se interrumpirá.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Errore di comunicazione con la scheda audio. E' impossibile riprodurre i suoni.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>Error de comunicación con la tarjeta de sonido. No es posible reproducir sonidos.
La llamada se interrumpirá.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Impossibile riprodurre la suoneria.
Errore di comunicazione con il device audio per la suoneria.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>No es posible reproducir el timbre.
Error de comunicación con el dispositivo del timbre.
La llamada se interrumpirá.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Errore di comunicazione con la scheda audio di ascolto.
La chiamata verrà interrotta.
Contattare l'amministratore di sistema per correggere il problema.</source>
        <translation>Error de comunicación con la tarjeta de sonido de escucha.
La llamada se interrumpirá.
Póngase en contacto con el administrador del sistema para corregir el problema.</translation>
    </message>
</context>
<context>
    <name>ZPGui</name>
    <message>
        <source>Volume dell&apos;altoparlante</source>
        <translation>Volumen del altavoz</translation>
    </message>
    <message>
        <source>Volume del microfono</source>
        <translation>Volumen del micrófono</translation>
    </message>
    <message>
        <source> con </source>
        <translation> con </translation>
    </message>
    <message>
        <source> data </source>
        <translation> el </translation>
    </message>
    <message>
        <source>secondi</source>
        <translation>segundos</translation>
    </message>
    <message>
        <source>cerca interno</source>
        <translation>buscar extensión</translation>
    </message>
    <message>
        <source>cerca contatto in rubrica</source>
        <translation>buscar contacto en la agenda</translation>
    </message>
    <message>
        <source>cerca contatto nel registro chiamate</source>
        <translation>buscar contacto en el registro de llamadas</translation>
    </message>
    <message>
        <source>In connessione ...</source>
        <translation>Conectando ...</translation>
    </message>
    <message>
        <source>&amp;Prenota chiamata</source>
        <translation>&amp;Reservar llamada</translation>
    </message>
    <message>
        <source>&amp;Annulla prenotazione chiamata</source>
        <translation>&amp;Cancelar reserva de llamada</translation>
    </message>
    <message>
        <source>&amp;Impostazioni</source>
        <translation>&amp;Configuración</translation>
    </message>
    <message>
        <source>Invia &amp;log al supporto tecnico</source>
        <translation>Enviar &amp;registro al soporte técnico</translation>
    </message>
    <message>
        <source>Mi&amp;nimizza</source>
        <translation>Mi&amp;nimizar</translation>
    </message>
    <message>
        <source>&amp;Ripristina</source>
        <translation>&amp;Restaurar</translation>
    </message>
    <message>
        <source>&amp;Esci</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Connetti a ZelvanoPBX</source>
        <translation>&amp;Conectar a ZelvanoPBX</translation>
    </message>
    <message>
        <source>&amp;Disconnetti da ZelvanoPBX</source>
        <translation>&amp;Desconectar de ZelvanoPBX</translation>
    </message>
    <message>
        <source>&amp;Pausa sulla coda</source>
        <translation>&amp;Pausa en la cola</translation>
    </message>
    <message>
        <source>&amp;Chiama</source>
        <translation>&amp;Llamar</translation>
    </message>
    <message>
        <source>&amp;SMS</source>
        <translation>&amp;SMS</translation>
    </message>
    <message>
        <source>&amp;Preleva</source>
        <translation>&amp;Capturar</translation>
    </message>
    <message>
        <source>&amp;Preleva con invito</source>
        <translation>Capturar con &amp;invitación</translation>
    </message>
    <message>
        <source>&amp;Email</source>
        <translation>&amp;Correo electrónico</translation>
    </message>
    <message>
        <source>&amp;Trasferisci con offerta</source>
        <translation>&amp;Transferencia con consulta</translation>
    </message>
    <message>
        <source>&amp;Inoltra a</source>
        <translation>&amp;Desviar a</translation>
    </message>
    <message>
        <source>&amp;Modifica contatto </source>
        <translation>&amp;Modificar contacto </translation>
    </message>
    <message>
        <source>&amp;Elimina contatto </source>
        <translation>&amp;Eliminar contacto </translation>
    </message>
    <message>
        <source>&amp;Aggiungi contatto in rubrica</source>
        <translation>&amp;Añadir contacto a la agenda</translation>
    </message>
    <message>
        <source>&amp;Connetti a ZCTI</source>
        <translation>&amp;Conectar a ZCTI</translation>
    </message>
    <message>
        <source>&amp;Disconnetti da ZCTI</source>
        <translation>&amp;Desconectar de ZCTI</translation>
    </message>
    <message>
        <source>Nuove chiamate perse</source>
        <translation>Nuevas llamadas perdidas</translation>
    </message>
    <message>
        <source>Pannello supervisore code non disponibile</source>
        <translation>Panel de supervisión de colas no disponible</translation>
    </message>
    <message>
        <source>Stato Code</source>
        <translation>Colas</translation>
    </message>
    <message>
        <source>Pannello supervisore disponibile</source>
        <translation>Panel de supervisor disponible</translation>
    </message>
    <message>
        <source>Pannello supervisore non disponibile</source>
        <translation>Panel de supervisor no disponible</translation>
    </message>
    <message>
        <source>Invia SMS</source>
        <translation>Enviar SMS</translation>
    </message>
    <message>
        <source>Invia SMS - Servizio non attivo</source>
        <translation>Enviar SMS - servicio no activo</translation>
    </message>
    <message>
        <source>Telefono non registrato</source>
        <translation>Teléfono no registrado</translation>
    </message>
    <message>
        <source>Do Not Disturb non attivo</source>
        <translation>No molestar desactivado</translation>
    </message>
    <message>
        <source>Status: UTENTE CONNESSO</source>
        <translation>Estado: USUARIO CONECTADO</translation>
    </message>
    <message>
        <source> - Phone non registrato</source>
        <translation> - Teléfono no registrado</translation>
    </message>
    <message>
        <source> - CTI connesso</source>
        <translation> - CTI conectado</translation>
    </message>
    <message>
        <source>Connesso a ZelvanoPBX
in modalità </source>
        <translation>Conectado a ZelvanoPBX
en modo </translation>
    </message>
    <message>
        <source> - Disconnesso</source>
        <translation> - Desconectado</translation>
    </message>
    <message>
        <source>Indirizzo del ZelvanoPBX non impostato: inserirlo in Opzioni - Impostazioni</source>
        <translation>Dirección de ZelvanoPBX no configurada: introdúzcala en Opciones - Configuración</translation>
    </message>
    <message>
        <source>ZCTI: INDIRIZZO MANCANTE</source>
        <translation>ZCTI: FALTA LA DIRECCIÓN</translation>
    </message>
    <message>
        <source>Il telefono associato risponde di nuovo.</source>
        <translation>El teléfono asociado responde de nuevo.</translation>
    </message>
    <message>
        <source>Il telefono associato non risponde.
Controllare che sia acceso e collegato alla rete.</source>
        <translation>El teléfono asociado no responde.
Compruebe que esté encendido y conectado a la red.</translation>
    </message>
    <message>
        <source> (non risponde)</source>
        <translation> (no responde)</translation>
    </message>
    <message>
        <source>ZCTI: NON CONNESSO</source>
        <translation>ZCTI: NO CONECTADO</translation>
    </message>
    <message>
        <source>CODA: N/D</source>
        <translation>COLA: N/D</translation>
    </message>
    <message>
        <source>Impossibile connettersi al ZelvanoPBX - Messaggio di errore: </source>
        <translation>No es posible conectarse a ZelvanoPBX - mensaje de error: </translation>
    </message>
    <message>
        <source>?&lt;br&gt;Tutte chiamate in corso verranno interrotte.</source>
        <translation>?&lt;br&gt;Todas las llamadas en curso se interrumpirán.</translation>
    </message>
    <message>
        <source> - Chiusura applicazione</source>
        <translation> - Cierre de la aplicación</translation>
    </message>
    <message>
        <source>Sei sicuro di voler chiudere l'applicazione&lt;br&gt;</source>
        <translation>¿Está seguro de que desea cerrar la aplicación&lt;br&gt;</translation>
    </message>
    <message>
        <source>Sì</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Utente %1 - %2</source>
        <translation>Usuario %1 - %2</translation>
    </message>
    <message>
        <source>Inoltro incondizionato non attivo</source>
        <translation>Desvío incondicional no activo</translation>
    </message>
    <message>
        <source>Nessun messaggio in segreteria</source>
        <translation>No hay mensajes en el buzón de voz</translation>
    </message>
    <message>
        <source>Casella vocale</source>
        <translation>Buzón de voz</translation>
    </message>
    <message>
        <source>Servizio Audioconferenza</source>
        <translation>Servicio de audioconferencia</translation>
    </message>
    <message>
        <source>Servizio DualRing non attivo</source>
        <translation>Servicio DualRing no activo</translation>
    </message>
    <message>
        <source> - CTI disconnesso</source>
        <translation> - CTI desconectado</translation>
    </message>
    <message>
        <source> continuerà ad essere in esecuzione in background. </source>
        <translation> seguirá ejecutándose en segundo plano. </translation>
    </message>
    <message>
        <source>Per uscire dal programma, selezionare la voce </source>
        <translation>Para salir del programa, seleccione la opción </translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source> dal menu contestuale della applicazione.</source>
        <translation> del menú contextual de la aplicación.</translation>
    </message>
    <message>
        <source>Coda: </source>
        <translation>Cola: </translation>
    </message>
    <message>
        <source>La chiamata in corso con l'utenza </source>
        <translation>La llamada en curso con </translation>
    </message>
    <message>
        <source> è stata parcheggiata sulla stanza di parcheggio </source>
        <translation> se ha aparcado en la posición de aparcamiento </translation>
    </message>
    <message>
        <source> con un timeout di </source>
        <translation> con un tiempo límite de </translation>
    </message>
    <message>
        <source> secondi.</source>
        <translation> segundos.</translation>
    </message>
    <message>
        <source> - Nuova chiamata</source>
        <translation> - Nueva llamada</translation>
    </message>
    <message>
        <source> - Errore</source>
        <translation> - Error</translation>
    </message>
    <message>
        <source>Il trasferimento non può essere completato: ZelvanoPBX non ha segnalato entrambe le chiamate. Riprovare tra poco, oppure annullare il trasferimento.</source>
        <translation>La transferencia no se puede completar: ZelvanoPBX no ha señalado ambas llamadas. Inténtelo de nuevo en un momento o cancele la transferencia.</translation>
    </message>
    <message>
        <source>Il trasferimento a %1 non è riuscito: %2.
Il chiamante è rimasto in attesa.</source>
        <translation>La transferencia a %1 no se ha realizado: %2.
El llamante sigue en espera.</translation>
    </message>
    <message>
        <source>Il campo contenente il numero verso cui redirigere la chiamata non può essere vuoto.</source>
        <translation>El campo con el número al que desviar la llamada no puede estar vacío.</translation>
    </message>
    <message>
        <source>- Inoltro incondizionato attivo </source>
        <translation>- Desvío incondicional activo </translation>
    </message>
    <message>
        <source>Inoltro incondizionato attivo </source>
        <translation>Desvío incondicional activo </translation>
    </message>
    <message>
        <source>su </source>
        <translation>a </translation>
    </message>
    <message>
        <source>Dual ring: </source>
        <translation>Dual ring: </translation>
    </message>
    <message>
        <source> - ATTIVO</source>
        <translation> - ACTIVO</translation>
    </message>
    <message>
        <source> - NON ATTIVO</source>
        <translation> - NO ACTIVO</translation>
    </message>
    <message>
        <source>DualRing attivo - numero associato </source>
        <translation>DualRing activo - número asociado </translation>
    </message>
    <message>
        <source>DualRing NON attivo - numero associato </source>
        <translation>DualRing NO activo - número asociado </translation>
    </message>
    <message>
        <source>- DND attivo</source>
        <translation>- DND activo</translation>
    </message>
    <message>
        <source>Do Not Disturb attivo</source>
        <translation>No molestar activado</translation>
    </message>
    <message>
        <source>DualRing non attivo</source>
        <translation>DualRing no activo</translation>
    </message>
    <message>
        <source>DualRing attivo sul numero </source>
        <translation>DualRing activo en el número </translation>
    </message>
    <message>
        <source>Sono presenti </source>
        <translation>Hay </translation>
    </message>
    <message>
        <source> messaggi in segreteria.</source>
        <translation> mensajes en el buzón de voz.</translation>
    </message>
    <message>
        <source>Casella vocale - </source>
        <translation>Buzón de voz - </translation>
    </message>
    <message>
        <source>Casella vocale - Nessun messaggio in segreteria.</source>
        <translation>Buzón de voz - no hay mensajes.</translation>
    </message>
    <message>
        <source>Clicca sul pulsante per chiamare 
il numero </source>
        <translation>Haga clic en el botón para llamar 
al número </translation>
    </message>
    <message>
        <source>
(chiamata esterna)</source>
        <translation>
(llamada externa)</translation>
    </message>
    <message>
        <source> - DND attivo</source>
        <translation> - DND activo</translation>
    </message>
    <message>
        <source> - Inoltro attivo</source>
        <translation> - Desvío activo</translation>
    </message>
    <message>
        <source> - In pausa</source>
        <translation> - En pausa</translation>
    </message>
    <message>
        <source> - Parz. In pausa</source>
        <translation> - Parc. en pausa</translation>
    </message>
    <message>
        <source> - Phone registrato</source>
        <translation> - Teléfono registrado</translation>
    </message>
    <message>
        <source>nessuno</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>Tel. associato: </source>
        <translation>Tel. asociado: </translation>
    </message>
    <message>
        <source>Errore di autenticazione sul telefono associato.
Controllare username e password del telefono nelle impostazioni.</source>
        <translation>Error de autenticación en el teléfono asociado.
Compruebe el usuario y la contraseña del teléfono en la configuración.</translation>
    </message>
    <message>
        <source>Stato Code: ATTIVE</source>
        <translation>Estado de las colas: ACTIVAS</translation>
    </message>
    <message>
        <source>&amp;Pausa su tutte le code</source>
        <translation>&amp;Pausa en todas las colas</translation>
    </message>
    <message>
        <source>Stato Code: IN PAUSA</source>
        <translation>Estado de las colas: EN PAUSA</translation>
    </message>
    <message>
        <source>Stato Code: PARZ.IN PAUSA</source>
        <translation>Estado de las colas: PARC. EN PAUSA</translation>
    </message>
    <message>
        <source>&amp;Annullare tutte le pause</source>
        <translation>&amp;Anular todas las pausas</translation>
    </message>
    <message>
        <source> - Invio SMS</source>
        <translation> - Envío de SMS</translation>
    </message>
    <message>
        <source>Impossibile inviare l&apos;SMS: non si è connessi al ZelvanoPBX.</source>
        <translation>No se puede enviar el SMS: no hay conexión con el ZelvanoPBX.</translation>
    </message>
    <message>
        <source>SMS correttamente inviato</source>
        <translation>SMS enviado correctamente</translation>
    </message>
    <message>
        <source>Si è riscontrato un problema nel cambiare lo stato "onhold" sulla linea %1.</source>
        <translation>Se ha producido un problema al cambiar el estado "onhold" en la línea %1.</translation>
    </message>
    <message>
        <source> disconnessa.</source>
        <translation> desconectada.</translation>
    </message>
    <message>
        <source>Avvia chiamata</source>
        <translation>Iniciar llamada</translation>
    </message>
    <message>
        <source>Telefono registrato</source>
        <translation>Teléfono registrado</translation>
    </message>
    <message>
        <source>Avvia chiamata - telefono non registrato</source>
        <translation>Iniciar llamada - teléfono no registrado</translation>
    </message>
    <message>
        <source> - Errore critico</source>
        <translation> - Error crítico</translation>
    </message>
    <message>
        <source>Il motore SIP ha restituito il seguente errore: </source>
        <translation>El motor SIP ha devuelto el siguiente error: </translation>
    </message>
    <message>
        <source>Il telefono non può essere avviato: non è possibile scrivere le sue impostazioni (%1).
%2
Contattare l&apos;amministratore di sistema per correggere il problema.</source>
        <translation>El teléfono no se puede iniciar: no es posible escribir su configuración (%1).
%2
Contacte con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Controllare lo spazio libero e i permessi della cartella %1.</source>
        <translation>Compruebe el espacio libre y los permisos de la carpeta %1.</translation>
    </message>
    <message>
        <source>Chiamata in ingresso non risposta</source>
        <translation>Llamada entrante no atendida</translation>
    </message>
    <message>
        <source>Chiamata in ingresso risposta</source>
        <translation>Llamada entrante atendida</translation>
    </message>
    <message>
        <source>Chiamata in uscita non risposta</source>
        <translation>Llamada saliente no atendida</translation>
    </message>
    <message>
        <source>Chiamata in uscita risposta</source>
        <translation>Llamada saliente atendida</translation>
    </message>
    <message>
        <source>Chiamata locale in ingresso non risposta</source>
        <translation>Llamada interna entrante no atendida</translation>
    </message>
    <message>
        <source>Chiamata locale in ingresso risposta</source>
        <translation>Llamada interna entrante atendida</translation>
    </message>
    <message>
        <source>Chiamata locale in uscita non risposta</source>
        <translation>Llamada interna saliente no atendida</translation>
    </message>
    <message>
        <source>Chiamata locale in uscita risposta</source>
        <translation>Llamada interna saliente atendida</translation>
    </message>
    <message>
        <source>Deviato in segreteria telefonica</source>
        <translation>Desviada al buzón de voz</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Direzione della chiamata</source>
        <translation>Dirección de la llamada</translation>
    </message>
    <message>
        <source>Utente</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Contatto</source>
        <translation>Contacto</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Servizio Click-to-Call verso il numero </source>
        <translation>Servicio Click-to-Call al número </translation>
    </message>
    <message>
        <source>Chiamata in arrivo dal numero
</source>
        <translation>Llamada entrante del número
</translation>
    </message>
    <message>
        <source> - Inoltro di chiamata</source>
        <translation> - Desvío de llamada</translation>
    </message>
    <message>
        <source>Numero a cui vuoi trasferire la chiamata:</source>
        <translation>Número al que desea transferir la llamada:</translation>
    </message>
    <message>
        <source>Attualmente si è impegnati in un'altra conversazione.
Si desidera mettere in attesa la chiamata in corso e avviarne una nuova?</source>
        <translation>Ya está en otra conversación.
¿Desea poner en espera la llamada en curso e iniciar una nueva?</translation>
    </message>
    <message>
        <source>Prelievo da </source>
        <translation>Captura de </translation>
    </message>
    <message>
        <source>Prelievo</source>
        <translation>Captura</translation>
    </message>
    <message>
        <source>Digita il numero a cui trasferire</source>
        <translation>Escriba el número al que transferir</translation>
    </message>
    <message>
        <source>Cerca l'interno a cui trasferire</source>
        <translation>Buscar la extensión a la que transferir</translation>
    </message>
    <message>
        <source>Cerca il contatto a cui trasferire</source>
        <translation>Buscar el contacto al que transferir</translation>
    </message>
    <message>
        <source> - Trasferimento cieco di chiamata</source>
        <translation> - Transferencia ciega de llamada</translation>
    </message>
    <message>
        <source>Inserire il numero a cui trasferire la chiamata:</source>
        <translation>Introduzca el número al que transferir la llamada:</translation>
    </message>
    <message>
        <source>Interno occupato</source>
        <translation>Extensión ocupada</translation>
    </message>
    <message>
        <source>L'interno </source>
        <translation>La extensión </translation>
    </message>
    <message>
        <source> a cui si vuole inoltrare la chiamata è occupato.
Si desidera comunque procedere all'inoltro?</source>
        <translation> a la que desea desviar la llamada está ocupada.
¿Desea desviarla de todos modos?</translation>
    </message>
    <message>
        <source>Digita il numero 
a cui trasferire</source>
        <translation>Escriba el número 
al que transferir</translation>
    </message>
    <message>
        <source> - Trasferimento chiamata con offerta</source>
        <translation> - Transferencia de llamada con consulta</translation>
    </message>
    <message>
        <source>Chiamata in arrivo dal numero</source>
        <translation>Llamada entrante del número</translation>
    </message>
    <message>
        <source>Chiamata in arrivo da</source>
        <translation>Llamada entrante de</translation>
    </message>
    <message>
        <source>Richiesta errata</source>
        <translation>Solicitud incorrecta</translation>
    </message>
    <message>
        <source>Non autorizzata</source>
        <translation>No autorizada</translation>
    </message>
    <message>
        <source>Numero non trovato</source>
        <translation>Número no encontrado</translation>
    </message>
    <message>
        <source>Temp. non disponibile</source>
        <translation>Temp. no disponible</translation>
    </message>
    <message>
        <source>Occupato</source>
        <translation>Ocupado</translation>
    </message>
    <message>
        <source>Audio incompatibile</source>
        <translation>Audio incompatible</translation>
    </message>
    <message>
        <source>E&apos; necessario specificare un numero da chiamare</source>
        <translation>Es necesario indicar un número al que llamar</translation>
    </message>
    <message>
        <source>Non ci sono più linee VoIP disponibili. Numero Linee: </source>
        <translation>No quedan líneas VoIP disponibles. Número de líneas: </translation>
    </message>
    <message>
        <source>Non ci sono più linee VoIP disponibili</source>
        <translation>No quedan líneas VoIP disponibles</translation>
    </message>
    <message>
        <source>Codice errore </source>
        <translation>Código de error </translation>
    </message>
    <message>
        <source>Messaggio ricevuto da </source>
        <translation>Mensaje recibido de </translation>
    </message>
    <message>
        <source>Chiama: </source>
        <translation>Llamar: </translation>
    </message>
    <message>
        <source>Aggiungi </source>
        <translation>Añadir </translation>
    </message>
    <message>
        <source> alla rubrica</source>
        <translation> a la agenda</translation>
    </message>
    <message>
        <source>Invia SMS: </source>
        <translation>Enviar SMS: </translation>
    </message>
    <message>
        <source>Inoltra a: </source>
        <translation>Desviar a: </translation>
    </message>
    <message>
        <source>Trasferisci con offerta a: </source>
        <translation>Transferencia con consulta a: </translation>
    </message>
    <message>
        <source>Invia email a: </source>
        <translation>Enviar correo a: </translation>
    </message>
    <message>
        <source>Chat: </source>
        <translation>Chat: </translation>
    </message>
    <message>
        <source>Preleva: </source>
        <translation>Capturar: </translation>
    </message>
    <message>
        <source>Preleva con invito: </source>
        <translation>Capturar con invitación: </translation>
    </message>
    <message>
        <source>Modifica il contatto </source>
        <translation>Modificar el contacto </translation>
    </message>
    <message>
        <source>Elimina il contatto </source>
        <translation>Eliminar el contacto </translation>
    </message>
    <message>
        <source>Aggiorna contatto</source>
        <translation>Actualizar contacto</translation>
    </message>
    <message>
        <source> - Conferma cancellazione contatto</source>
        <translation> - Confirmar eliminación del contacto</translation>
    </message>
    <message>
        <source>Sei sicuro di cancellare il contatto </source>
        <translation>¿Seguro que desea eliminar el contacto </translation>
    </message>
    <message>
        <source>ZCTI collegato</source>
        <translation>ZCTI conectado</translation>
    </message>
    <message>
        <source>ZCTI occupato</source>
        <translation>ZCTI ocupado</translation>
    </message>
    <message>
        <source>ZCTI non collegato</source>
        <translation>ZCTI no conectado</translation>
    </message>
    <message>
        <source>Interno libero</source>
        <translation>Extensión libre</translation>
    </message>
    <message>
        <source>Interno in conversazione</source>
        <translation>Extensión en conversación</translation>
    </message>
    <message>
        <source>Stato dell&apos;interno non disponibile</source>
        <translation>Estado de la extensión no disponible</translation>
    </message>
    <message>
        <source>L&apos;interno sta squillando</source>
        <translation>La extensión está sonando</translation>
    </message>
    <message>
        <source>Interno in attesa</source>
        <translation>Extensión en espera</translation>
    </message>
    <message>
        <source>Stato Interno non disponibile</source>
        <translation>Estado de la extensión no disponible</translation>
    </message>
    <message>
        <source>Interno remoto</source>
        <translation>Extensión remota</translation>
    </message>
    <message>
        <source>Preferito</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>IO</source>
        <translation>YO</translation>
    </message>
    <message>
        <source>Aggiungi nuovo contatto</source>
        <translation>Añadir nuevo contacto</translation>
    </message>
    <message>
        <source>Ritorno da </source>
        <translation>Devuelta por </translation>
    </message>
    <message>
        <source>Ritorno Trasf.</source>
        <translation>Transferencia devuelta</translation>
    </message>
    <message>
        <source>Contatti e chiamate</source>
        <translation>Contactos y llamadas</translation>
    </message>
    <message>
        <source>Cerca nel registro chiamate</source>
        <translation>Buscar en el registro de llamadas</translation>
    </message>
    <message>
        <source>Server CTI connesso</source>
        <translation>Servidor CTI conectado</translation>
    </message>
    <message>
        <source>Server CTI non connesso</source>
        <translation>Servidor CTI no conectado</translation>
    </message>
    <message>
        <source>Stato delle code non disponibile</source>
        <translation>Estado de las colas no disponible</translation>
    </message>
    <message>
        <source>Code attive</source>
        <translation>Colas activas</translation>
    </message>
    <message>
        <source>In pausa su alcune code</source>
        <translation>En pausa en algunas colas</translation>
    </message>
    <message>
        <source>In pausa su tutte le code</source>
        <translation>En pausa en todas las colas</translation>
    </message>
</context>
<context>
    <name>ZSettingsDialog</name>
    <message>
        <source>Non è possibile leggere le impostazioni dal file %1.
%2
Il programma parte con le impostazioni predefinite; quelle inserite restano in vigore fino alla chiusura del programma, poi vanno perse. Contattare l&apos;amministratore di sistema per correggere il problema.</source>
        <translation>No es posible leer la configuración del archivo %1.
%2
El programa se inicia con la configuración predeterminada; la que se introduzca sigue vigente hasta que se cierre el programa y después se pierde. Contacte con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Impostazioni non leggibili</source>
        <translation>Configuración ilegible</translation>
    </message>
    <message>
        <source>Controllare lo spazio libero e i permessi della cartella %1.</source>
        <translation>Compruebe el espacio libre y los permisos de la carpeta %1.</translation>
    </message>
    <message>
        <source>Non è possibile salvare le impostazioni nel file %1.
%2
Le impostazioni restano in vigore fino alla chiusura del programma, poi vanno perse. Contattare l&apos;amministratore di sistema per correggere il problema.</source>
        <translation>No es posible guardar la configuración en el archivo %1.
%2
La configuración sigue vigente hasta que se cierre el programa; después se pierde. Contacte con el administrador del sistema para corregir el problema.</translation>
    </message>
    <message>
        <source>Impostazioni non salvate</source>
        <translation>Configuración no guardada</translation>
    </message>
    <message>
        <source>Impostazioni</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Vers. </source>
        <translation>Vers. </translation>
    </message>
    <message>
        <source>Impostazioni CTI</source>
        <translation>Configuración CTI</translation>
    </message>
    <message>
        <source>Modalità applicativa</source>
        <translation>Modo de funcionamiento</translation>
    </message>
    <message>
        <source>Seleziona lingua</source>
        <translation>Seleccionar idioma</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Inglese</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>Spagnolo</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Selezionare la modalità di utilizzo</source>
        <translation>Seleccione el modo de uso</translation>
    </message>
    <message>
        <source>Solo CTI</source>
        <translation>Solo CTI</translation>
    </message>
    <message>
        <source>Telefono fisso (Snom)</source>
        <translation>Teléfono fijo (Snom)</translation>
    </message>
    <message>
        <source>Softphone integrato</source>
        <translation>Softphone integrado</translation>
    </message>
    <message>
        <source>Integrazione telefono (solo Snom)</source>
        <translation>Integración del teléfono (solo Snom)</translation>
    </message>
    <message>
        <source>In modalità ZelvanoCTI è possibile pilotare l'apparato telefonico associato, tramite le API native. Questa funzionalità disponibile solo con telefoni Snom e richiede l'inserimento della username e password del telefono.</source>
        <translation>En modo ZelvanoCTI es posible controlar el teléfono asociado mediante sus API nativas. Esta función solo está disponible con teléfonos Snom y requiere el usuario y la contraseña del teléfono.</translation>
    </message>
    <message>
        <source>Telefono associato:</source>
        <translation>Teléfono asociado:</translation>
    </message>
    <message>
        <source>IP telefono:</source>
        <translation>IP del teléfono:</translation>
    </message>
    <message>
        <source>Username telefono:</source>
        <translation>Usuario del teléfono:</translation>
    </message>
    <message>
        <source>Password telefono:</source>
        <translation>Contraseña del teléfono:</translation>
    </message>
    <message>
        <source>Servizi ZCTI</source>
        <translation>Servicios ZCTI</translation>
    </message>
    <message>
        <source>Servizio Drop-to-Call</source>
        <translation>Servicio Drop-to-Call</translation>
    </message>
    <message>
        <source>Servizio Copy-to-call (solo per chiamare utenze esterne)</source>
        <translation>Servicio Copy-to-Call (solo para llamar a números externos)</translation>
    </message>
    <message>
        <source>Avvia minimizzato come icona di sistema</source>
        <translation>Iniciar minimizado en la bandeja del sistema</translation>
    </message>
    <message>
        <source>Importa i contatti di Microsoft Outlook</source>
        <translation>Importar los contactos de Microsoft Outlook</translation>
    </message>
    <message>
        <source>Abilita popup di ricezione chiamata</source>
        <translation>Mostrar una ventana emergente al recibir llamadas</translation>
    </message>
    <message>
        <source>Impostazioni ZelvanoCTI</source>
        <translation>Configuración de ZelvanoCTI</translation>
    </message>
    <message>
        <source>Indirizzo IP ZelvanoPBX</source>
        <translation>Dirección IP de ZelvanoPBX</translation>
    </message>
    <message>
        <source>Username ZCTI</source>
        <translation>Usuario ZCTI</translation>
    </message>
    <message>
        <source>Password ZCTI</source>
        <translation>Contraseña ZCTI</translation>
    </message>
    <message>
        <source>Mostra caratteri</source>
        <translation>Mostrar caracteres</translation>
    </message>
    <message>
        <source>Azioni automatiche</source>
        <translation>Acciones automáticas</translation>
    </message>
    <message>
        <source>Comportamento sulle chiamate in ingresso</source>
        <translation>Comportamiento con las llamadas entrantes</translation>
    </message>
    <message>
        <source>Impostazioni azione</source>
        <translation>Configuración de la acción</translation>
    </message>
    <message>
        <source>Evento</source>
        <translation>Evento</translation>
    </message>
    <message>
        <source>Ricezione di una chiamata</source>
        <translation>Recepción de una llamada</translation>
    </message>
    <message>
        <source>Risposta ad una chiamata</source>
        <translation>Respuesta a una llamada</translation>
    </message>
    <message>
        <source>Chiusura di una chiamata</source>
        <translation>Cierre de una llamada</translation>
    </message>
    <message>
        <source>Tipologia di azione</source>
        <translation>Tipo de acción</translation>
    </message>
    <message>
        <source>Apri un url dinamico</source>
        <translation>Abrir una URL dinámica</translation>
    </message>
    <message>
        <source>Esegui un processo esterno</source>
        <translation>Ejecutar un proceso externo</translation>
    </message>
    <message>
        <source>Azione</source>
        <translation>Acción</translation>
    </message>
    <message>
        <source>Numero del chiamante</source>
        <translation>Número del llamante</translation>
    </message>
    <message>
        <source>Nome del chiamante</source>
        <translation>Nombre del llamante</translation>
    </message>
    <message>
        <source>Azienda del chiamante</source>
        <translation>Empresa del llamante</translation>
    </message>
    <message>
        <source>Reparto del chiamante</source>
        <translation>Departamento del llamante</translation>
    </message>
    <message>
        <source>Numero interno</source>
        <translation>Número de extensión</translation>
    </message>
    <message>
        <source>ID della chiamata</source>
        <translation>ID de la llamada</translation>
    </message>
    <message>
        <source>Inserisci campo</source>
        <translation>Insertar campo</translation>
    </message>
    <message>
        <source>Salva azione</source>
        <translation>Guardar acción</translation>
    </message>
    <message>
        <source>Aggiungi azione</source>
        <translation>Añadir acción</translation>
    </message>
    <message>
        <source>Modifica azione</source>
        <translation>Modificar acción</translation>
    </message>
    <message>
        <source>Elimina azione</source>
        <translation>Eliminar acción</translation>
    </message>
    <message>
        <source>Applica le azioni anche agli interni</source>
        <translation>Aplicar las acciones también a las extensiones</translation>
    </message>
    <message>
        <source>Applica le azioni anche alle chiamate uscenti</source>
        <translation>Aplicar las acciones también a las llamadas salientes</translation>
    </message>
    <message>
        <source>Impostazioni audio</source>
        <translation>Configuración de audio</translation>
    </message>
    <message>
        <source>Impostazioni softphone</source>
        <translation>Configuración del softphone</translation>
    </message>
    <message>
        <source>IP locale utilizzato</source>
        <translation>IP local utilizada</translation>
    </message>
    <message>
        <source>Device per lo speaker</source>
        <translation>Dispositivo para el altavoz</translation>
    </message>
    <message>
        <source>Device per il microfono</source>
        <translation>Dispositivo para el micrófono</translation>
    </message>
    <message>
        <source>Device per la suoneria</source>
        <translation>Dispositivo para el timbre</translation>
    </message>
    <message>
        <source>Preferenze Codec Audio</source>
        <translation>Preferencias de códec de audio</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Se abilitato l'applicazione innesca una chiamata
semplicemente trascinandovi sopra una stringa di testo
contenente il numero da chiamare.
L'applicazione provvede in automatico a rimuovere
spazi e altri caratteri speciali.</source>
        <translation>Si está activado, la aplicación inicia una llamada
simplemente arrastrando sobre ella un texto
que contenga el número que se desea llamar.
La aplicación elimina automáticamente
los espacios y otros caracteres especiales.</translation>
    </message>
    <message>
        <source>Se abilitato è possibile richiedere l'avvio di una chiamata
semplicemente selezionando la stringa contenente il numero
e copiandola nella clipboard.
Una volta copiata la stringa l'applicazione provvede in automatico
a rimuovere spazi e altri caratteri speciali
e chiede all'utente conferma prima di avviare la chiamata.</source>
        <translation>Si está activado, es posible iniciar una llamada
simplemente seleccionando el texto que contiene el número
y copiándolo al portapapeles.
Una vez copiado el texto, la aplicación elimina automáticamente
los espacios y otros caracteres especiales
y pide confirmación al usuario antes de iniciar la llamada.</translation>
    </message>
    <message>
        <source>Errore di indirizzamento</source>
        <translation>Error de dirección</translation>
    </message>
    <message>
        <source>L'indirizzo IP fornito per il ZelvanoPBX non è in un formato valido</source>
        <translation>La dirección IP indicada para ZelvanoPBX no tiene un formato válido</translation>
    </message>
    <message>
        <source>Modificati i parametri principali del ZCTI.</source>
        <translation>Se han modificado los parámetros principales de ZCTI.</translation>
    </message>
    <message>
        <source>I cambiamenti relativi alla tipologia di applicazione o alla lingua dell'interfaccia saranno operativi al prossimo riavvio dell'applicazione stessa. Si è sicuri di volere applicare immediatamente le modifiche e riavviare l'applicazione?</source>
        <translation>Los cambios del modo de funcionamiento o del idioma de la interfaz serán efectivos en el próximo inicio de la aplicación. ¿Está seguro de que desea aplicar los cambios ahora y reiniciar la aplicación?</translation>
    </message>
    <message>
        <source>Cambiare i parametri del softphone richiede la chiusura di eventuali chiamate telefoniche in corso. Si è sicuri di voler applicare immediatamente le modifiche?</source>
        <translation>Cambiar los parámetros del softphone requiere cerrar las llamadas en curso. ¿Está seguro de que desea aplicar los cambios ahora?</translation>
    </message>
    <message>
        <source>Salva e riavvia</source>
        <translation>Guardar y reiniciar</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>T.A.</source>
        <translation>T.A.</translation>
    </message>
    <message>
        <source>Evento a cui collegare l'azione</source>
        <translation>Evento al que se asocia la acción</translation>
    </message>
    <message>
        <source>Tipologia di azione da avviare</source>
        <translation>Tipo de acción que se inicia</translation>
    </message>
    <message>
        <source>Dettaglio azione</source>
        <translation>Detalle de la acción</translation>
    </message>
    <message>
        <source>Chiamata in arrivo (squillo)</source>
        <translation>Llamada entrante (timbre)</translation>
    </message>
    <message>
        <source>Chiusura di una chiamata (riaggancio)</source>
        <translation>Cierre de una llamada (colgar)</translation>
    </message>
    <message>
        <source>Apri un Url personalizzato</source>
        <translation>Abrir una URL personalizada</translation>
    </message>
    <message>
        <source>Esegui un processo o uno script</source>
        <translation>Ejecutar un proceso o un script</translation>
    </message>
    <message>
        <source>Errore</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Il campo "Azione" non può essere vuoto</source>
        <translation>El campo "Acción" no puede estar vacío</translation>
    </message>
    <message>
        <source>Conferma cancellazione azione</source>
        <translation>Confirmar la eliminación de la acción</translation>
    </message>
    <message>
        <source>Si è sicuri di voler cancellare questa azione?</source>
        <translation>¿Está seguro de que desea eliminar esta acción?</translation>
    </message>
    <message>
        <source>Sembra che sia la prima volta che si esegue ZCTI. Prego inserire i dati di connessione al ZelvanoPBX.</source>
        <translation>Parece que es la primera vez que se ejecuta ZCTI. Introduzca los datos de conexión a ZelvanoPBX.</translation>
    </message>
    <message>
        <source>nessuno</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source> - Versione firmware non compatibile</source>
        <translation> - Versión de firmware no compatible</translation>
    </message>
    <message>
        <source>Il telefono </source>
        <translation>El teléfono </translation>
    </message>
    <message>
        <source> associato a questa identità ha un firmware la cui versione non consente l'uso delle api specifiche.
E' necessario che il telefono abbia una versione firmware superiore o uguale alla 8.7.3.
</source>
        <translation> asociado a esta identidad tiene una versión de firmware que no permite el uso de sus API específicas.
El teléfono necesita una versión de firmware igual o superior a la 8.7.3.
</translation>
    </message>
    <message>
        <source>Il client funzionerà senza il supporto avanzato del telefono.</source>
        <translation>El cliente funcionará sin el soporte avanzado del teléfono.</translation>
    </message>
</context>
<context>
    <name>ZSettingsFiles</name>
    <message>
        <source>Il disco della cartella %1 è pieno.</source>
        <translation>El disco de la carpeta %1 está lleno.</translation>
    </message>
    <message>
        <source>La cartella %1 non esiste e non può essere creata.</source>
        <translation>La carpeta %1 no existe y no se puede crear.</translation>
    </message>
    <message>
        <source>%1 non è una cartella.</source>
        <translation>%1 no es una carpeta.</translation>
    </message>
    <message>
        <source>La cartella %1 appartiene a un altro utente (%2).</source>
        <translation>La carpeta %1 pertenece a otro usuario (%2).</translation>
    </message>
    <message>
        <source>La cartella %1 non è accessibile in scrittura.</source>
        <translation>No se puede escribir en la carpeta %1.</translation>
    </message>
    <message>
        <source>%1 è una cartella, non un file.</source>
        <translation>%1 es una carpeta, no un archivo.</translation>
    </message>
    <message>
        <source>Il file %1 non è leggibile o scrivibile.</source>
        <translation>El archivo %1 no se puede leer o escribir.</translation>
    </message>
    <message>
        <source>Il file %1 è di sola lettura.</source>
        <translation>El archivo %1 es de solo lectura.</translation>
    </message>
</context>
<context>
    <name>ZspMainWidget</name>
    <message>
        <source>Rimuovi %1 dalla coda &quot;%2&quot;</source>
        <translation>Quitar %1 de la cola &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Aggiungi %1 alla coda &quot;%2&quot;</source>
        <translation>Añadir %1 a la cola &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 nella coda &quot;%2&quot;</source>
        <translation>%1 en la cola &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Utenti in coda</source>
        <translation>Usuarios en cola</translation>
    </message>
    <message>
        <source>Ch. più antica</source>
        <translation>Llamada más antigua</translation>
    </message>
    <message>
        <source>T.M. attesa</source>
        <translation>T. medio espera</translation>
    </message>
    <message>
        <source>Operatori</source>
        <translation>Operadores</translation>
    </message>
    <message>
        <source>Ch. perse
(periodo)</source>
        <translation>Llam. perdidas
(periodo)</translation>
    </message>
    <message>
        <source>Ch. servite
(periodo)</source>
        <translation>Llam. atendidas
(periodo)</translation>
    </message>
    <message>
        <source>T.M. attesa
(periodo)</source>
        <translation>T. medio espera
(periodo)</translation>
    </message>
    <message>
        <source>T.M. conv.
(periodo)</source>
        <translation>T. medio conv.
(periodo)</translation>
    </message>
    <message>
        <source>Ultima ora</source>
        <translation>Última hora</translation>
    </message>
    <message>
        <source>Oggi</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Ieri</source>
        <translation>Ayer</translation>
    </message>
    <message>
        <source>Settimana corrente</source>
        <translation>Semana actual</translation>
    </message>
    <message>
        <source>Mese corrente</source>
        <translation>Mes actual</translation>
    </message>
    <message>
        <source>Mese precedente</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Ultimi 30gg</source>
        <translation>Últimos 30 días</translation>
    </message>
    <message>
        <source>Ultimi 60gg</source>
        <translation>Últimos 60 días</translation>
    </message>
    <message>
        <source>Ultimi 90gg</source>
        <translation>Últimos 90 días</translation>
    </message>
    <message>
        <source>Stato Interno non disponibile</source>
        <translation>Estado de la extensión no disponible</translation>
    </message>
    <message>
        <source>Interno libero</source>
        <translation>Extensión libre</translation>
    </message>
    <message>
        <source>Interno in conversazione</source>
        <translation>Extensión en conversación</translation>
    </message>
    <message>
        <source>Interno occupato</source>
        <translation>Extensión ocupada</translation>
    </message>
    <message>
        <source>Stato dell'interno non disponibile</source>
        <translation>Estado de la extensión no disponible</translation>
    </message>
    <message>
        <source>L'interno sta squillando</source>
        <translation>La extensión está sonando</translation>
    </message>
    <message>
        <source>Interno in attesa</source>
        <translation>Extensión en espera</translation>
    </message>
    <message>
        <source>Operatori Disponibili/Occupati/In pausa/Non registrati</source>
        <translation>Operadores disponibles/ocupados/en pausa/no registrados</translation>
    </message>
    <message>
        <source>Statistiche delle code</source>
        <translation>Estadísticas de las colas</translation>
    </message>
    <message>
        <source>Operatori delle code</source>
        <translation>Operadores de las colas</translation>
    </message>
    <message>
        <source>Periodo delle statistiche</source>
        <translation>Período de las estadísticas</translation>
    </message>
</context>
<context>
    <name>dlgContactEdit</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Aggiungi nuovo contatto</source>
        <translation>Añadir nuevo contacto</translation>
    </message>
    <message>
        <source>Nome (*)</source>
        <translation>Nombre (*)</translation>
    </message>
    <message>
        <source>Cognome (*)</source>
        <translation>Apellido (*)</translation>
    </message>
    <message>
        <source>Ente</source>
        <translation>Entidad</translation>
    </message>
    <message>
        <source>Reparto</source>
        <translation>Departamento</translation>
    </message>
    <message>
        <source>Num. Telefono (*)</source>
        <translation>Núm. teléfono (*)</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>dlgZphone</name>
    <message>
        <source>Inserire il numero di redirezione</source>
        <translation>Introduzca el número de desvío</translation>
    </message>
</context>
<context>
    <name>dropWidget</name>
    <message>
        <source>Servizio Drop-to-Call</source>
        <translation>Servicio Drop-to-Call</translation>
    </message>
</context>
<context>
    <name>operatorInfoWdg</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Riattiva</source>
        <translation>Reactivar</translation>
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
        <translation> con </translation>
    </message>
    <message>
        <source>Trasferisci senza offerta</source>
        <translation>Desviar sin consulta</translation>
    </message>
    <message>
        <source>Zelvano SoftPhone</source>
        <translation>Zelvano SoftPhone</translation>
    </message>
    <message>
        <source>In connessione...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inoltra la chiamata&lt;br/&gt;senza offerta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Desviar la llamada&lt;br/&gt;sin consulta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Trasferisci la chiamata&lt;br/&gt;con offerta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Transferir la llamada&lt;br/&gt;con consulta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Parcheggia la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aparcar la llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Metti in pausa&lt;br/&gt;la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Poner la llamada&lt;br/&gt;en espera&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Registra la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Grabar la llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Chiudi la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Colgar la llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Trasferisci sul cellulare&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Transferir al móvil&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Annulla trasferimento della chiamata</source>
        <translation>Cancelar la transferencia de la llamada</translation>
    </message>
    <message>
        <source>Avvio chiamata...</source>
        <translation>Iniciando llamada...</translation>
    </message>
    <message>
        <source>Ch. in corso</source>
        <translation>Llamada en curso</translation>
    </message>
    <message>
        <source>Trasf. in corso</source>
        <translation>Transf. en curso</translation>
    </message>
    <message>
        <source>Ch. conclusa</source>
        <translation>Llamada finalizada</translation>
    </message>
    <message>
        <source>Trasferimento a %1 in corso</source>
        <translation>Transferencia a %1 en curso</translation>
    </message>
</context>
<context>
    <name>wdgAddDynamicOperator</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Aggiungi operatore</source>
        <translation>Añadir operador</translation>
    </message>
    <message>
        <source>Alla coda &quot;%1&quot;</source>
        <translation>A la cola &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Operatore da aggiungere alla coda &quot;%1&quot;</source>
        <translation>Operador que añadir a la cola &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>wdgBalloonMessage</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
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
        <translation>¡Visite el sitio web de ZelvanoPBX!</translation>
    </message>
    <message>
        <source>color: black;</source>
        <translation>color: black;</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignora la chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignorar la llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Numero da chiamare</source>
        <translation>Número para llamar</translation>
    </message>
    <message>
        <source>Chiamata in arrivo</source>
        <translation>Llamada entrante</translation>
    </message>
    <message>
        <source>Chiama il numero</source>
        <translation>Llamar al número</translation>
    </message>
    <message>
        <source>Rispondi</source>
        <translation>Responder</translation>
    </message>
    <message>
        <source>Rifiuta</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>Inoltra chiamata</source>
        <translation>Desviar llamada</translation>
    </message>
</context>
<context>
    <name>wdgBookedLine</name>
    <message>
        <source>Clicca qui per riprendere la chiamata</source>
        <translation>Haga clic aquí para retomar la llamada</translation>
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
        <translation>Llamada reservada</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cancella prenotazione&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cancelar reserva&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>No se puede enviar el mensaje: no hay conexión con el ZelvanoPBX.</translation>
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
        <translation>Guardar el chat en un archivo</translation>
    </message>
    <message>
        <source>Invia la chat per e-mail</source>
        <translation>Enviar el chat por correo electrónico</translation>
    </message>
    <message>
        <source>scrivi messaggio</source>
        <translation>escriba un mensaje</translation>
    </message>
    <message>
        <source>Chat con </source>
        <translation>Chat con </translation>
    </message>
    <message>
        <source>IO</source>
        <translation>YO</translation>
    </message>
    <message>
        <source>utente %1 non collegato</source>
        <translation>usuario %1 no conectado</translation>
    </message>
    <message>
        <source>Salva la chat su File</source>
        <translation>Guardar el chat en un archivo</translation>
    </message>
    <message>
        <source>txt (*.txt)</source>
        <translation>txt (*.txt)</translation>
    </message>
    <message>
        <source>Invio Chat del </source>
        <translation>Envío del chat del </translation>
    </message>
    <message>
        <source>Messaggio</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Messaggi</source>
        <translation>Mensajes</translation>
    </message>
    <message>
        <source>Utente %1 collegato</source>
        <translation>Usuario %1 conectado</translation>
    </message>
    <message>
        <source>Utente %1 non collegato</source>
        <translation>Usuario %1 no conectado</translation>
    </message>
</context>
<context>
    <name>wdgIncomingCallLine</name>
    <message>
        <source> da </source>
        <translation> de </translation>
    </message>
    <message>
        <source>Zelvano SoftPhone</source>
        <translation>Zelvano SoftPhone</translation>
    </message>
    <message>
        <source>Chiamata in arrivo</source>
        <translation>Llamada entrante</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rispondi&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Responder&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rifiuta&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rechazar&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inoltra chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Desviar llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignora&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ignorar&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>wdgOnHoldLine</name>
    <message>
        <source> da </source>
        <translation> de </translation>
    </message>
    <message>
        <source>Zelvano SoftPhone</source>
        <translation>Zelvano SoftPhone</translation>
    </message>
    <message>
        <source>Clicca qui per riprendere la chiamata</source>
        <translation>Haga clic aquí para retomar la llamada</translation>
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
        <translation>Llamada en espera</translation>
    </message>
    <message>
        <source>SIP Account - %1</source>
        <translation>Cuenta SIP - %1</translation>
    </message>
    <message>
        <source>Riprendi la chiamata</source>
        <translation>Retomar la llamada</translation>
    </message>
</context>
<context>
    <name>wdgOperatorInfo</name>
    <message>
        <source>Chiamate prese: %1</source>
        <translation>Llamadas atendidas: %1</translation>
    </message>
    <message>
        <source>membro dinamico</source>
        <translation>miembro dinámico</translation>
    </message>
    <message>
        <source>in pausa da %1</source>
        <translation>en pausa desde hace %1</translation>
    </message>
    <message>
        <source>attivo da %1</source>
        <translation>activo desde hace %1</translation>
    </message>
    <message>
        <source>ultima chiamata: %1</source>
        <translation>última llamada: %1</translation>
    </message>
</context>
<context>
    <name>wdgQueueStats</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Coda d'attesa </source>
        <translation>Cola de espera </translation>
    </message>
    <message>
        <source>Statistiche generali della coda</source>
        <translation>Estadísticas generales de la cola</translation>
    </message>
    <message>
        <source>Chiamate in coda</source>
        <translation>Llamadas en cola</translation>
    </message>
    <message>
        <source>Numero di utenti in coda</source>
        <translation>Número de usuarios en cola</translation>
    </message>
    <message>
        <source>Chiamate perse:</source>
        <translation>Llamadas perdidas:</translation>
    </message>
    <message>
        <source>Chiamate lavorate:</source>
        <translation>Llamadas atendidas:</translation>
    </message>
    <message>
        <source>T. m. di attesa (mm:ss):</source>
        <translation>T. medio de espera (mm:ss):</translation>
    </message>
    <message>
        <source>T. m. di convers. (mm:ss):</source>
        <translation>T. medio de conv. (mm:ss):</translation>
    </message>
    <message>
        <source>Ultima chiamata:</source>
        <translation>Última llamada:</translation>
    </message>
    <message>
        <source>Statistiche personali</source>
        <translation>Estadísticas personales</translation>
    </message>
    <message>
        <source>Chiamate prese</source>
        <translation>Llamadas atendidas</translation>
    </message>
    <message>
        <source>Stato sulla coda: -</source>
        <translation>Estado en la cola: -</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Stato sulla coda: ATTIVO</source>
        <translation>Estado en la cola: ACTIVO</translation>
    </message>
    <message>
        <source>Stato sulla coda: IN PAUSA</source>
        <translation>Estado en la cola: EN PAUSA</translation>
    </message>
    <message>
        <source>Riattiva</source>
        <translation>Reactivar</translation>
    </message>
    <message>
        <source>Ultima chiamata servita in data: </source>
        <translation>Última llamada atendida el: </translation>
    </message>
    <message>
        <source>IO</source>
        <translation>YO</translation>
    </message>
    <message>
        <source>%1 nella coda &quot;%2&quot;</source>
        <translation>%1 en la cola &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>wdgQueues</name>
    <message>
        <source>Code d'attesa</source>
        <translation>Colas de espera</translation>
    </message>
</context>
<context>
    <name>wdgSms</name>
    <message>
        <source>Invio SMS</source>
        <translation>Envío de SMS</translation>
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
        <translation>Destinatario: </translation>
    </message>
    <message>
        <source>Testo del messaggio</source>
        <translation>Texto del mensaje</translation>
    </message>
    <message>
        <source>160 caratteri residui</source>
        <translation>160 caracteres restantes</translation>
    </message>
    <message>
        <source>Invia</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source> caratteri disponibili</source>
        <translation> caracteres disponibles</translation>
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
        <translation>Número que llamar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Avvia chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Iniciar llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Avvia chiamata</source>
        <translation>Iniciar llamada</translation>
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
        <translation>Silenciar/activar audio de salida</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Mute/Unmute Input Audio&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Silenciar/activar audio de entrada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Cerca contatto</source>
        <translation>Buscar contacto</translation>
    </message>
    <message>
        <source>Preferiti</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>Interni</source>
        <translation>Internos</translation>
    </message>
    <message>
        <source>Cerca interno</source>
        <translation>Buscar extensión</translation>
    </message>
    <message>
        <source>Rubrica</source>
        <translation>Agenda</translation>
    </message>
    <message>
        <source>Aggiungi contatto
in rubrica</source>
        <translation>Añadir contacto
a la agenda</translation>
    </message>
    <message>
        <source>Aggiungi contatto</source>
        <translation>Añadir contacto</translation>
    </message>
    <message>
        <source>Attendere prego - Importazione contatti in corso...</source>
        <translation>Espere, por favor - importando contactos...</translation>
    </message>
    <message>
        <source>Chiamate</source>
        <translation>Llamadas</translation>
    </message>
    <message>
        <source>Solo chiamate perse</source>
        <translation>Solo llamadas perdidas</translation>
    </message>
    <message>
        <source>Da</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>Filtro - dalla data</source>
        <translation>Filtro - desde la fecha</translation>
    </message>
    <message>
        <source>A</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <source>Filtro - alla data</source>
        <translation>Filtro - hasta la fecha</translation>
    </message>
    <message>
        <source>&lt;p align="center"&gt;Non sono presenti chiamate nell'intervallo temporale selezionato.&lt;/p&gt;</source>
        <translation>&lt;p align="center"&gt;No hay llamadas en el intervalo de tiempo seleccionado.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Stat. Code</source>
        <translation>Estad. colas</translation>
    </message>
    <message>
        <source> Periodo di raccolta delle statistiche:</source>
        <translation> Periodo de las estadísticas:</translation>
    </message>
    <message>
        <source>Da:</source>
        <translation>Desde:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>Hasta:</translation>
    </message>
    <message>
        <source>#queuesGui { background-color: white; }</source>
        <translation>#queuesGui { background-color: white; }</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Stato connessione ZCTI&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Estado de la conexión ZCTI&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stato: NON CONNESSO</source>
        <translation>Estado: NO CONECTADO</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Qualità della chiamata&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Calidad de la llamada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Opzioni</source>
        <translation>&amp;Opciones</translation>
    </message>
    <message>
        <source>&amp;Visualizza</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>Trasparenza</source>
        <translation>Transparencia</translation>
    </message>
    <message>
        <source>Modalità estesa</source>
        <translation>Modo extendido</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Modalità ridotta</source>
        <translation>Modo reducido</translation>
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
        <translation>Siempre visible</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Inglese</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>0% (opaco)</source>
        <translation>0% (opaco)</translation>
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
        <translation>80% (apenas visible)</translation>
    </message>
    <message>
        <source>Mostra tastierino numerico</source>
        <translation>Mostrar teclado numérico</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
    <message>
        <source>Mostra pulsanti funzione</source>
        <translation>Mostrar botones de función</translation>
    </message>
</context>
<context>
    <name>zspMainWidget</name>
    <message>
        <source>Zelvano Supervisor Panel</source>
        <translation>Panel de supervisor Zelvano</translation>
    </message>
    <message>
        <source>Da:</source>
        <translation>Desde:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>Hasta:</translation>
    </message>
</context>
</TS>
