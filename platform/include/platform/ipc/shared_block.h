// A named block of memory shared by the processes of one user: a file of the given name in the runtime
// directory, mapped shared by every process that opens it.
//
// Creation is exclusive: a new block is made as a private temporary file of the full size (zero-filled),
// locked, and then published under its name with link(2), which fails when the name exists. The process
// whose link succeeded is the creator; every other process opens the published file. An opener can
// therefore never see a block of the wrong size, and never sees it before its creator has released the
// lock.
//
// The block carries one cross-process lock (flock on the file, combined with a mutex for the threads of
// one process). It is released by the kernel when its holder dies, so a crashed process cannot leave
// the block locked. openOrCreate() returns with the lock HELD, so that the creator can fill the block and
// every process can count itself in before any other process looks at it: release it with unlock(), or
// adopt it (std::unique_lock lock(*block, std::adopt_lock)). Like a mutex, the lock is released by the
// thread that holds it (for the lock openOrCreate() took: the thread that called it).
//
// A block's file may be cut short while it is in use (another process of the user truncates it): the
// block then reads zeros where the file was cut, and touching it never raises SIGBUS, because the first
// touch past the file's end grows the file back to the block's size. An opener that finds the file at a
// wrong size grows it back too while processes still use the block; a file at a wrong size that no
// running process uses is stale and replaced by a new block.
//
// The block does not remove itself: its users count themselves in the block, and the last one calls
// removeName() while holding the lock. A process that was waiting for the lock of a block that was removed
// meanwhile notices it and opens (or creates) the block of that name anew, so it never attaches to a
// block that nobody else can reach.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class SharedBlock {
public:
    // Opens the block `name` (a plain file name: not empty, no '/', not "." or "..") in the runtime
    // directory, creating it zero-filled with `size` bytes when it does not exist. An existing block that
    // running processes use with another size is refused. Returns the block with its lock held, or null
    // with the reason in *error.
    static std::unique_ptr<SharedBlock> openOrCreate(std::string_view name, std::size_t size,
                                                     std::string* error = nullptr);

    // As above, in `directory` (which must exist and be private to this user); with `mayCreate` false
    // only an existing block is opened.
    static std::unique_ptr<SharedBlock> openIn(const std::string& directory, std::string_view name,
                                               std::size_t size, bool mayCreate,
                                               std::string* error = nullptr);

    ~SharedBlock();  // releases the lock if held (call it on the holding thread) and unmaps; the name stays
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    bool created() const { return created_; }  // this process's exclusive create made the block
    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    const std::string& path() const { return path_; }

    // The cross-process lock (BasicLockable, so std::lock_guard and std::unique_lock work with it).
    void lock();
    void unlock();

    // Removes the block's name, so the next openOrCreate makes a new block; this mapping stays valid until
    // the object is destroyed. Call it with the lock held. Returns false when the name no longer refers
    // to this block (nothing is removed then).
    bool removeName();

private:
    SharedBlock(std::string path, int fd, void* data, std::size_t size, bool created);

    std::string path_;
    int fd_ = -1;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool created_ = false;
    std::mutex threads_;  // orders the threads of this process; flock orders the processes
    bool held_ = false;   // written only by the thread holding `threads_`
};

}  // namespace platform
