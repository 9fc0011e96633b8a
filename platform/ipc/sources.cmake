# The cross-process part of the platform layer: mapped shared blocks, events, message windows and the
# helper-process starter. Included from platform/CMakeLists.txt.
set(platform_ipc_sources
    event.cpp
    futex.cpp
    ipc_files.cpp
    mapping_guard.cpp
    message_thread.cpp
    message_window.cpp
    peer_credentials.cpp
    process.cpp
    shared_block.cpp
    thread_link.cpp
    timer_schedule.cpp
    window_registry.cpp
    window_wire.cpp
)
list(TRANSFORM platform_ipc_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/../src/ipc/)
target_sources(platform PRIVATE ${platform_ipc_sources})
