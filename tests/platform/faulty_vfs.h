#pragma once
// An SQLite file layer for tests that fails on demand: put in as the default for as long as it
// lives, it passes everything through to the real one except for the files whose names start with
// `target` (a database and its -wal, -shm and -journal files), where it refuses to open them,
// opens them read-only, or fails reads or writes with the codes it is given. A real disk fault,
// then, whoever runs the test (root ignores file permissions).
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace testsupport {

class FaultyVfs {
  public:
    std::string target;      // path prefix of the files that fail
    int openFails = 0;       // non-zero: xOpen answers this
    bool readOnly = false;   // the main database opens read-only, as a write-protected file
    int readFails = 0;       // non-zero: xRead answers this...
    long readFailsFrom = 0;  // ...for reads at or past this offset
    int writeFails = 0;      // non-zero: xWrite answers this
    int writesRefused = 0;   // how many writes were refused

    FaultyVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = Open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int syncDir) {
            return RealOf(v)->xDelete(RealOf(v), name, syncDir);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return RealOf(v)->xAccess(RealOf(v), name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
            return RealOf(v)->xFullPathname(RealOf(v), name, size, out);
        };
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Everything passes again.
    void Heal() {
        openFails = readFails = writeFails = 0;
        readFailsFrom = 0;
        readOnly = false;
    }

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        FaultyVfs* owner;
        bool target;
    };

    static sqlite3_vfs* RealOf(sqlite3_vfs* v) {
        return static_cast<FaultyVfs*>(v->pAppData)->real_;
    }
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }
    static const sqlite3_io_methods* RealMethods(sqlite3_file* f) { return Real(f)->pMethods; }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        File* f = Of(file);
        f->base.pMethods = nullptr;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->owner = self;
        f->target = name && !self->target.empty() &&
                    std::strncmp(name, self->target.c_str(), self->target.size()) == 0;
        if (f->target && self->openFails) return self->openFails;
        if (f->target && self->readOnly && (flags & SQLITE_OPEN_MAIN_DB)) {
            flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            flags |= SQLITE_OPEN_READONLY;
        }
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        if (f->real->pMethods) f->base.pMethods = &kMethods;
        return rc;
    }

    static int Close(sqlite3_file* f) { return RealMethods(f)->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        const FaultyVfs& owner = *Of(f)->owner;
        if (Of(f)->target && owner.readFails && offset >= owner.readFailsFrom)
            return owner.readFails;
        return RealMethods(f)->xRead(Real(f), data, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        if (Of(f)->target && Of(f)->owner->writeFails) {
            ++Of(f)->owner->writesRefused;
            return Of(f)->owner->writeFails;
        }
        return RealMethods(f)->xWrite(Real(f), data, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (Of(f)->target && Of(f)->owner->writeFails) return Of(f)->owner->writeFails;
        return RealMethods(f)->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return RealMethods(f)->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return RealMethods(f)->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return RealMethods(f)->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return RealMethods(f)->xUnlock(Real(f), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return RealMethods(f)->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return RealMethods(f)->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return RealMethods(f)->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return RealMethods(f)->xDeviceCharacteristics(Real(f));
    }
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return RealMethods(f)->xShmMap(Real(f), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return RealMethods(f)->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { RealMethods(f)->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) {
        return RealMethods(f)->xShmUnmap(Real(f), deleteFlag);
    }
    // No memory-mapped reads: every read goes through Read, where faults are made.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    static constexpr sqlite3_io_methods kMethods = {3,
                                                    Close,
                                                    Read,
                                                    Write,
                                                    Truncate,
                                                    Sync,
                                                    FileSize,
                                                    Lock,
                                                    Unlock,
                                                    CheckReservedLock,
                                                    FileControl,
                                                    SectorSize,
                                                    DeviceCharacteristics,
                                                    ShmMap,
                                                    ShmLock,
                                                    ShmBarrier,
                                                    ShmUnmap,
                                                    Fetch,
                                                    Unfetch};

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

}  // namespace testsupport
