"""The line each benchmark prints first: which build of the modules it measures."""

from velmora._engine import _core


def describe_build():
    info = _core.build_info
    guided = {"use": "yes", "generate": "counting build"}.get(info["profile_guided"], "no")
    lto = "yes" if info["link_time_optimisation"] else "no"
    return f"build: {info['build_type'] or 'default'}, profile-guided: {guided}, link-time optimisation: {lto}"
