"""Builds optiport._native against the camera API's header, with the frame ring that the package shares
with the GStreamer element (the source tree's framering/, compiled into the module).

Where the SDK is, at build time:
  OPTIPORT_PREFIX   an installed SDK: PREFIX/include/optiport/optiport.h and PREFIX/lib/liboptiport.so
  (unset)           the source tree this folder sits in: optiport/include/optiport/optiport.h and the
                    release build's build/release/optiport/liboptiport.so
The library's path is recorded as the package's default; OPTIPORT_LIBRARY overrides it at run time.
"""
import os
from pathlib import Path

from setuptools import Extension, setup

HERE = Path(__file__).resolve().parent


def sdk_paths():
    prefix = os.environ.get("OPTIPORT_PREFIX")
    if prefix:
        root = Path(prefix)
        return root / "include", root / "lib" / "liboptiport.so"
    tree = HERE.parent
    return tree / "optiport" / "include", tree / "build" / "release" / "optiport" / "liboptiport.so"


include_dir, default_library = sdk_paths()
# Relative to this folder, as setuptools wants every source.
frame_ring = Path("..") / "framering"
if not (include_dir / "optiport" / "optiport.h").is_file():
    raise SystemExit(
        f"optiport: the camera API's header is not at {include_dir}/optiport/optiport.h; "
        "set OPTIPORT_PREFIX to the installed SDK"
    )

native = Extension(
    "optiport._native",
    sources=[str(Path("native") / name) for name in
             ("module.cpp", "sdk.cpp", "frames.cpp", "frame_stream.cpp", "change_watch.cpp")]
    + [str(frame_ring / "src" / name) for name in ("frame_ring.cpp", "slot_book.cpp", "slot_memory.cpp")],
    include_dirs=[str(include_dir), str(frame_ring / "include")],
    define_macros=[("OPTIPORT_DEFAULT_LIBRARY", '"{}"'.format(default_library))],
    extra_compile_args=["-std=c++20", "-O2", "-fvisibility=hidden", "-Wall", "-Wextra", "-Werror"],
    libraries=["dl"],
    language="c++",
)

setup(ext_modules=[native])
