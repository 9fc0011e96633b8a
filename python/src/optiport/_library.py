"""Finding and loading liboptiport.

OPTIPORT_LIBRARY, when set, is the library's path (or a bare file name for the dynamic loader's
search). Otherwise the library the package was built against (recorded at installation) is used when
it is still there, and else liboptiport.so wherever the dynamic loader finds it (LD_LIBRARY_PATH, the
system's library folders such as /usr/local/lib).
"""
import os

from . import _native
from .errors import OptiportError

LOADER_NAME = "liboptiport.so"


def library_path(environ=os.environ, built_against=_native.DEFAULT_LIBRARY, exists=os.path.exists):
    """The library to load, by the rules above."""
    chosen = environ.get("OPTIPORT_LIBRARY")
    if chosen:
        return chosen
    if built_against and exists(built_against):
        return built_against
    return LOADER_NAME


def native():
    """The native calls, with the library loaded on first use."""
    if not _native.is_loaded():
        try:
            _native.load(library_path())
        except RuntimeError as error:
            raise OptiportError(f"{error} (set OPTIPORT_LIBRARY to the path of liboptiport.so)") from None
    return _native
