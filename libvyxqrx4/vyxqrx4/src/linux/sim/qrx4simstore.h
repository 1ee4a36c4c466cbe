#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMSTORE_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMSTORE_H

#include <cstdint>
#include <string>

struct QRX4SimShared;
struct QRX4SimCardState;
struct QRX4SimConfig;

// The mapping that holds the simulated cards' state: a file shared with other
// processes, or anonymous memory when no state file is configured.
class QRX4SimStore {
public:
    QRX4SimStore() = default;
    ~QRX4SimStore();
    QRX4SimStore(const QRX4SimStore&) = delete;
    QRX4SimStore& operator=(const QRX4SimStore&) = delete;

    // Maps the configured state and (re)builds every card from the
    // configuration unless the file already holds cards of this configuration,
    // which keep their state as hardware does across a program restart.
    bool Attach(const QRX4SimConfig& config, std::string& error);
    // Maps an existing state file as it stands (the control tool).
    bool AttachFile(const std::string& path, std::string& error);
    void Detach();

    bool IsAttached() const { return fShared != nullptr; }
    uint32_t CardCount() const;
    QRX4SimCardState* Card(uint32_t index) const;
    const std::string& Path() const { return fPath; }

    // Locks one card's mutex for a scope. A holder that died leaves the
    // state as it was; the next locker marks it consistent and goes on.
    class Lock {
    public:
        explicit Lock(QRX4SimCardState* card);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        QRX4SimCardState* fCard;
    };

private:
    QRX4SimShared* fShared = nullptr;
    size_t fSize = 0;
    std::string fPath;
};

#endif
