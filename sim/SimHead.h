#pragma once
// A colorimeter head simulated on a pseudo-terminal. The program opens devicePath()
// like any serial port; the head answers its commands with the replies the real head
// gives, and can be told to misbehave so the link's retries and recovery get exercised.
#include "sim/SimPty.h"

#include <QByteArray>
#include <algorithm>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;

// The contents of one user calibration file, in the order the record stores them.
struct SimCalFile {
    QString name;                   // up to 16 characters
    QString multiSpecName;          // up to 4 characters
    int multiSpecCount = 0;         // 0..3
    bool uvTolerance = false;       // u'v' circle instead of xy box
    std::array<double, 12> measured{};  // X, Y, Z of red, green, blue, white
    std::array<double, 5> whiteSpec{95, 100, 109, 0.005, 5};
    std::array<double, 9> rgbMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 9> correctionMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// One reading of a script: what the head measures for one "N5".
struct SimReading {
    double X = 95, Y = 100, Z = 109;
    quint8 status = 3;
    char errorByte = '0';
};

// One sine component of the light a flickering source gives the head.
struct SimFlickerComponent {
    double frequency = 0;    // Hz
    double modulation = 0;   // peak-to-peak over mean, as the flicker meter measures it
};

class SimHead : public QObject {
    Q_OBJECT
public:
    static constexpr int StartupReplyLength = 613;
    static constexpr int MeasurementReplyLength = 15;
    static constexpr int FileReplyLength = 131;
    static constexpr int RecordLength = 128;
    static constexpr int UserFileCount = 96;
    static constexpr int NameListReplyLength = 1925;

    explicit SimHead(QObject* parent = nullptr);
    ~SimHead() override;

    // Opens a fresh pseudo-terminal; after vanish() a new one with a new path.
    bool start();
    bool isRunning() const { return m_pty.isOpen(); }
    QString devicePath() const { return m_pty.path(); }
    QString errorString() const { return m_error; }
    // The head disappears: the master closes and the program's port errors.
    void vanish();

    // Identification text of the start-up string: model (7), serial (9), firmware (8).
    void setModel(const QString& model);
    void setSerial(const QString& serial);
    void setFirmware(const QString& firmware);
    void setIdentification(const QByteArray& text);  // raw, cut or blank-padded to 24
    QByteArray identification() const;
    void setFlickerCalBlock(const QByteArray& block);  // 384 bytes, padded with 0
    QByteArray flickerCalBlock() const { return m_flickerBlock; }
    static QByteArray defaultFlickerCalBlock();
    // Ten names of 20 bytes; without them the names of stored files 1..10 are used.
    void setUserFileNames(const QStringList& names);
    QByteArray userFileNamesBlock() const;

    // The head's flash: user files by number (any number, 100 included).
    void setUserFile(int fileNo, const QByteArray& record);  // padded with 255 to 128
    void setUserFile(int fileNo, const SimCalFile& file) { setUserFile(fileNo, makeUserCalRecord(file)); }
    void eraseUserFile(int fileNo);
    void clearUserFiles();
    QByteArray userFile(int fileNo) const;  // 128 bytes of 255 when erased
    static QByteArray makeUserCalRecord(const SimCalFile& file);

    // What the head measures.
    void setXYZ(double X, double Y, double Z);
    std::array<double, 3> xyz() const { return m_xyz; }
    void setStatusByte(quint8 status) { m_status = status; }
    quint8 statusByte() const { return m_status; }
    void setErrorByte(char error) { m_errorByte = error; }  // '0' = no error
    char errorByte() const { return m_errorByte; }
    bool aimingLightsOn() const { return m_aimingLights; }
    bool autoRange() const { return m_autoRange; }
    // Successive "N5" replies take the next reading of the script, the last repeating;
    // an empty script leaves the reading as set.
    void setReadingScript(const QList<SimReading>& script);
    int scriptReadingsTaken() const { return m_scriptNext; }
    qsizetype readingsLeft() const { return std::max<qsizetype>(0, m_script.size() - m_scriptNext); }
    // Readings take time, measured in turn: successive "N5"/"N6"/"N7" take these times (the
    // last repeating), each begun once the replies before it are out, so a resend sent while
    // a reading is in progress is measured after it. Empty: the reply delay as set.
    void setReadingTimes(const QList<int>& ms);
    // Requests taken whose replies are not all out yet: now, and the most at once since reset
    // or clearHeldMost().
    int requestsHeld() const;
    int requestsHeldMost() const { return m_heldMost; }
    void clearHeldMost() { m_heldMost = requestsHeld(); }
    // Status byte that reads back as range 1..6.
    static quint8 statusByteForRange(int range);

    // Flicker: "T2" streams 96-byte frames of 32 samples at the head's 256 samples a
    // second, each with the reading spread over its status bytes, until the next command.
    // Each component reaches the samples damped by the head's correction factor for its
    // frequency and range, so the program's correction brings it back.
    static constexpr int FlickerFrameLength = 96;
    static constexpr int FlickerSamplesPerFrame = 32;
    static constexpr int FlickerSampleRate = 256;
    void setFlickerWaveform(double meanCount, const QList<SimFlickerComponent>& components);
    bool isStreamingFlicker() const;
    int flickerFramesSent() const { return m_flickerFrames; }
    // Count of sample n (0 the first sample since reset) as the head sends it.
    quint16 flickerSample(qint64 n) const;
    // Correction factor of the head's table for a frequency in a measuring range 1..6.
    double flickerCorrectionFactor(int range, double frequency) const;
    // A frame of 32 counts with a 15-byte reading in the status bytes of triplets 1..15.
    static QByteArray makeFlickerFrame(const std::array<quint16, 32>& samples, const QByteArray& reading);

    // Black records: 19 counts (18 black items by range, highest first, X Y Z inside a
    // range, then the thermal count) in RAM and in flash, and the 128-byte coefficient
    // record. "B9" copies the set the head measures into RAM and answers it after the
    // black delay; "B7" and its guard frame copy RAM to flash.
    using SimBlackCounts = std::array<quint16, 19>;
    void setBlackMeasurement(const SimBlackCounts& counts) { m_blackMeasured = counts; }
    void setBlackRam(const SimBlackCounts& counts) { m_blackRam = counts; }
    void setBlackFlash(const SimBlackCounts& counts) { m_blackFlash = counts; }
    SimBlackCounts blackRam() const { return m_blackRam; }
    SimBlackCounts blackFlash() const { return m_blackFlash; }
    void setBlackCoeffRecord(const QByteArray& record);  // padded with blanks to 128
    QByteArray blackCoeffRecord() const { return m_blackCoeffRecord; }
    void setBlackMeasureDelay(int ms) { m_blackDelayMs = ms; }
    // "S5"'s frame answered "<1>" and the coefficient record kept, as a head that refuses it.
    void setBlackCoeffStoreRefused(bool refused) { m_blackCoeffStoreRefused = refused; }
    // Flicker groups stored with "T7"-"T9" (range 2, 4, 6) since the last reset.
    int flickerGroupsStored() const { return m_flickerGroupsStored; }

    // "D9" echoes, then takes the 134-byte user-file frame (its CR follows, as with every
    // block), stores its record and answers "<0>" ("<1>" for a frame it cannot read). The faults keep it silent after the echo
    // (the frame is not stored) or after the frame (it is stored).
    enum class StoreSilence { None, AfterEcho, AfterFrame };
    static constexpr int UserFileFrameLength = 134;
    void setUserFileStoreSilence(StoreSilence s) { m_userStoreSilence = s; }
    int userFilesStored() const { return m_userFilesStored; }
    // The unit's factory records read by the calibration-file maker: "Q0" answers the
    // factory matrix record (nine HeadFloat4 row by row, then its text fields), "Q1" the
    // range record, whose range values (3 bytes each) start at record byte 10.
    void setFactoryMatrix(const std::array<double, 9>& matrix);
    void setFactoryMatrixRecord(const QByteArray& record);  // padded with blanks to 128
    QByteArray factoryMatrixRecord() const { return m_factoryMatrixRecord; }
    void setRangeValues(const QList<double>& values);
    void setRangeRecord(const QByteArray& record);          // padded with 0 to 128
    QByteArray rangeRecord() const { return m_rangeRecord; }
    // The model/serial record: "P1" answers it (echo, record, closing); "P8" echoes, then
    // takes the brace frame, stores its record and answers the record and "<0>". "Q5"
    // echoes, then takes the factory matrix frame, stores it and answers "<0>" ("<1>" for a
    // frame it cannot read, or for any frame while refusing).
    void setModelSNRecord(const QByteArray& record);   // padded with "x" to 128
    QByteArray modelSNRecord() const { return m_modelSNRecord; }
    void setFactoryStoreRefused(bool refused) { m_factoryStoreRefused = refused; }
    int factoryRecordsStored() const { return m_factoryRecordsStored; }
    // The data of a brace frame with n data bytes, or nothing when braces or trailer are wrong.
    static std::optional<QByteArray> braceFrameData(const QByteArray& frame, int n);
    // The head's 4-byte number and the range record's 3-byte value of v.
    static QByteArray makeHeadFloat4(double v);
    static QByteArray makeRangeValue(double v);
    // The unit's identity and temperature for its QC record: "P0" answers the model (7) and
    // serial (9) of the identification; "M5" answers 20 bytes with the two thermistor bytes
    // at 15 and 16 (counted from 1).
    static constexpr int ModelSNReplyLength = 21;
    static constexpr int ThermReplyLength = 20;
    void setThermistors(quint8 th1, quint8 th2) { m_therm = {th1, th2}; }

    // Raw counts: "M6" answers 20 bytes (no echo) from a script of readings, the last
    // repeating; the status byte codes the channel gains the gain commands set ("G1".."G3",
    // "H1".."H3", "I1".."I3" one channel, no reply; "J1", "J3", "J5" all three) and the
    // reading's top-half bits. "S5" and its frame store the coefficient record.
    struct SimCountsReading {
        std::array<quint16, 6> counts{2000, 2100, 2200, 1000, 1100, 1200};  // R G B Hi, R G B Lo
        quint16 therm = 1500;
        quint8 th1 = 120, th2 = 121;
        char errorByte = '0';
        quint8 topBits = 0;   // 128 red, 64 green, 32 blue in the top half of their gain
    };
    void setCountsScript(const QList<SimCountsReading>& script);
    int countsReadingsTaken() const { return m_countsNext; }
    std::array<int, 3> gains() const { return m_gains; }
    void setGains(const std::array<int, 3>& gains) { m_gains = gains; }
    // A file number given an answer here answers it instead (say "<1>") and keeps its file.
    void setStoreAnswer(int fileNo, const QByteArray& answer) { m_storeAnswers[fileNo] = answer; }

    // A store refused or left unanswered at a chosen command, every time it comes: the
    // command answered "<1>" in place of its echo, or not at all (no frame awaited); or its
    // frame refused as one the head cannot read, or taken and not answered. Nothing is stored.
    // GarbleFrame: the frame is taken and stored, its answer garbled on the way.
    enum class StoreFault { None, RefuseCommand, SilentCommand, RefuseFrame, SilentFrame, GarbleFrame };
    void setStoreFault(const QByteArray& command, StoreFault fault);

    // Write replies at 9600 baud (about 1.04 ms a byte) instead of all at once.
    void setPacing(bool on) { m_pacing = on; }

    // Replaces the reply to a command (trimmed text); an empty reply mutes it.
    void setReply(const QByteArray& command, const QByteArray& reply);
    void clearReplyOverrides() { m_overrides.clear(); }
    // Consulted before the built-in commands; returns true when it took the command.
    // It answers with sendReply() and may ask for a binary block with expectBinary().
    using CommandHandler = std::function<bool(const QByteArray& command)>;
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }
    void sendReply(const QByteArray& reply);
    // Some reply bytes are still waiting to go out.
    bool isSending() const { return !m_out.isEmpty(); }
    void expectBinary(int length, std::function<void(const QByteArray&)> onBlock);

    // Faults. Silenced commands are logged but otherwise ignored.
    void setSilent(bool silent) { m_silent = silent; }
    void silenceNextReplies(int count) { m_silenceCount = count; }
    void setReplyDelay(int ms) { m_delayMs = ms; }
    // The next reply only goes out after this long (a reply past the link's time-out).
    void delayNextReply(int ms) { m_oneReplyDelayMs = ms; }
    void splitNextReply(int firstPieceLength, int gapMs);
    void corruptNextReply(int position, std::optional<quint8> value = std::nullopt);  // from 1
    void appendToNextReply(const QByteArray& extra) { m_extra += extra; }
    // At the occurrence-th command (trimmed text) from now the head falls silent for good,
    // that command unanswered, vanishes as it arrives, answers it and every later command with
    // an error code ("E" in the error byte), or with garbage of the reply's length. Cleared by
    // reset().
    enum class FailAt { Silent, Vanish, Refuse, Garbage };
    void failAtCommand(const QByteArray& command, int occurrence, FailAt how);

    // Every message as the program sent it (terminating CR included), and trimmed:
    // text without CR and trailing blanks, binary blocks without their CR.
    QList<QByteArray> messages() const { return m_messages; }
    QList<QByteArray> commands() const { return m_commands; }
    void clearMessages();
    // Back to the default head: identity, flash, reading, overrides, faults, log.
    void reset();

signals:
    void messageReceived(const QByteArray& message);
    void replyWritten(const QByteArray& reply);  // the last byte of a reply is out

private:
    struct Outgoing {
        QByteArray bytes;
        int gapBeforeMs = 0;
        bool isLastPiece = true;
        QByteArray wholeReply;
        qint64 startNs = -1;  // when the gap began, then when writing began
        bool gapDone = false;
        int written = 0;
    };

    void onReadable();
    void takeByte(char byte);
    void finishText();
    void finishBinary();
    void recordPendingBinary(bool withCr);
    void record(const QByteArray& raw, const QByteArray& trimmed);
    void dispatch(const QByteArray& command);
    bool consumeSilence();
    void answer(QByteArray reply);
    void pump();
    QByteArray startupReply() const;
    QByteArray nameListReply() const;
    QByteArray measurementReply(const QByteArray& echo) const;
    QByteArray closing() const;
    void closeFds();
    void dropPendingIo();
    void sendFlickerFrame();
    void stopFlickerStream();
    QByteArray flickerCalGroup(int range) const;
    std::optional<QByteArray> flashStoreReply(const QByteArray& command);
    std::optional<QByteArray> recordStoreReply(const QByteArray& command);
    void takeUserFileFrame(const QByteArray& frame);
    QByteArray blackCountsReply(const QByteArray& echo, const SimBlackCounts& counts) const;
    void resetFlashRecords();
    std::optional<QByteArray> unitRecordReply(const QByteArray& command) const;
    std::optional<QByteArray> countsReply(const QByteArray& command);
    void resetUnitRecords();
    bool storeFaultTakesCommand(const QByteArray& command);
    void applyStoreFaultToFrame(const QByteArray& command);

    SimPty m_pty;
    QString m_error;
    QTimer* m_pumpTimer = nullptr;
    QTimer* m_binaryFlushTimer = nullptr;
    QTimer* m_flickerTimer = nullptr;
    QElapsedTimer m_clock;

    // Input state
    QByteArray m_line;
    int m_binaryWanted = 0;
    QByteArray m_binary;
    std::function<void(const QByteArray&)> m_onBinary;
    bool m_binaryPendingRecord = false;
    QByteArray m_pendingBinary;

    // Head state
    QByteArray m_model, m_serial, m_firmware;
    QByteArray m_flickerBlock;
    std::optional<QByteArray> m_names;
    QMap<int, QByteArray> m_files;
    std::array<double, 3> m_xyz{95.0, 100.0, 109.0};
    quint8 m_status = 3;
    char m_errorByte = '0';
    bool m_aimingLights = false;
    bool m_autoRange = true;
    bool m_pacing = false;
    QList<SimReading> m_script;
    int m_scriptNext = 0;
    QMap<QByteArray, QByteArray> m_overrides;
    CommandHandler m_handler;
    double m_flickerMean = 20000;
    QList<SimFlickerComponent> m_flickerComponents;
    qint64 m_flickerNext = 0;     // index of the next sample to send
    int m_flickerFrames = 0;
    SimBlackCounts m_blackMeasured{}, m_blackRam{}, m_blackFlash{};
    QByteArray m_blackCoeffRecord;
    int m_blackDelayMs = 0;
    bool m_blackCoeffStoreRefused = false;
    int m_oneReplyDelayMs = -1;   // the next reply's delay, when set
    QList<int> m_readingTimes;
    int m_readingTimeNext = 0;
    int m_heldMost = 0;
    int m_flickerGroupsStored = 0;
    StoreSilence m_userStoreSilence = StoreSilence::None;
    int m_userFilesStored = 0;
    QByteArray m_factoryMatrixRecord, m_rangeRecord, m_modelSNRecord;
    std::array<quint8, 2> m_therm{};
    bool m_factoryStoreRefused = false;
    int m_factoryRecordsStored = 0;
    QList<SimCountsReading> m_countsScript;
    int m_countsNext = 0;
    std::array<int, 3> m_gains{};
    QMap<int, QByteArray> m_storeAnswers;
    QMap<QByteArray, StoreFault> m_storeFaults;

    // Faults
    QMetaObject::Connection m_failTrigger;
    bool m_silent = false;
    bool m_garbled = false;   // every reply's bytes garbage
    int m_silenceCount = 0;
    int m_delayMs = 0;
    int m_splitAt = -1;
    int m_splitGapMs = 0;
    int m_corruptAt = 0;
    std::optional<quint8> m_corruptValue;
    QByteArray m_extra;

    QList<Outgoing> m_out;
    QList<QByteArray> m_messages;
    QList<QByteArray> m_commands;
};
