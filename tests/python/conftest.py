"""The optiport package against simulated cameras served in the test process, in a private runtime
directory. Paths come from the environment that scripts/test.sh sets, with the debug tree as default:
OPTIPORT_LIBRARY (liboptiport.so), CAMSIM_PYSHIM (the simulator library)."""
import os
import shutil
import tempfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "debug"

# Read once when the libraries load, so set before any test touches the package.
_runtime = tempfile.mkdtemp(prefix="optiport-python-")
os.chmod(_runtime, 0o700)
os.environ["LINKWELL_RUNTIME_DIR"] = f"{_runtime}/runtime"
os.environ["LINKWELL_DEVICE_DIR"] = f"{_runtime}/devices"
os.environ["LINKWELL_PAUSE_SCALE"] = "0"
os.environ["FIREWELL_CAMERAS"] = str(ROOT / "firewell" / "models" / "colour-cf200.json")
os.environ.setdefault("OPTIPORT_LIBRARY", str(BUILD / "optiport" / "liboptiport.so"))

from simulator import Simulator  # noqa: E402  (after the environment)

FIREWIRE_CAMERA = ("IIDC Colour CF-200 #1", 0x0120, 70213)


@pytest.fixture(scope="session")
def simulator():
    simulator = Simulator(os.environ.get("CAMSIM_PYSHIM", str(BUILD / "tests" / "python" / "libcamsim_pyshim.so")),
                          os.environ["LINKWELL_DEVICE_DIR"], str(ROOT / "camsim" / "models"))
    yield simulator
    simulator.close()
    shutil.rmtree(_runtime, ignore_errors=True)


@pytest.fixture
def plug(simulator):
    """Plugs simulated USB cameras (model file, fast=False); every one is unplugged after the test."""
    plugged = []

    def plug_camera(model, fast=False):
        camera = simulator.plug(model, fast)
        plugged.append(camera)
        return camera

    yield plug_camera
    for camera in plugged:
        camera.unplug()


def open_usb(optiport, model_name):
    """Opens the listed USB camera of that model."""
    for info in optiport.cameras():
        if info.bus == "USB" and info.name.startswith(model_name):
            return info.open()
    raise AssertionError(f"{model_name} is not listed")
