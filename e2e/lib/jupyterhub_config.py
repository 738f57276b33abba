# The configuration of a test's own JupyterHub (loaded by `jupyterhub -f`, started by
# jupyterHub.mjs): loopback ports, a state folder of its own, one test user whose single-user
# server is the simulator's Jupyter environment on a freshly seeded demo workspace. Every secret
# (service token, proxy token, the user's password, the cookie secret) is made per run; none is
# written here.
import os
import secrets
import sys

HUB_STATE_DIR = os.environ["HUB_STATE_DIR"]
sys.path.insert(0, os.environ["HUB_SIM_DIR"])
import simctl  # on the path only from here on: the simulator's folder comes from the test

c = get_config()  # the hub provides get_config when it loads this file

user = os.environ["HUB_USER"]
instance = os.environ["HALYARD_SIM_INSTANCE"]

c.JupyterHub.bind_url = f"http://127.0.0.1:{os.environ['HUB_PORT']}"
c.JupyterHub.hub_bind_url = f"http://127.0.0.1:{os.environ['HUB_API_PORT']}"
c.ConfigurableHTTPProxy.api_url = f"http://127.0.0.1:{os.environ['HUB_PROXY_API_PORT']}"
c.ConfigurableHTTPProxy.pid_file = os.path.join(HUB_STATE_DIR, "proxy.pid")
c.JupyterHub.db_url = "sqlite:///" + os.path.join(HUB_STATE_DIR, "jupyterhub.sqlite")
c.JupyterHub.cookie_secret = secrets.token_bytes(32)
c.JupyterHub.pid_file = os.path.join(HUB_STATE_DIR, "jupyterhub.pid")

c.JupyterHub.authenticator_class = "dummy"
c.DummyAuthenticator.password = secrets.token_urlsafe(24)
c.Authenticator.allowed_users = {user}

# The test manages users, servers and tokens through the REST API, as an admin service.
c.JupyterHub.services = [{"name": "halyard-e2e", "api_token": os.environ["HUB_SERVICE_TOKEN"]}]
c.JupyterHub.load_roles = [
    {
        "name": "halyard-e2e",
        "scopes": ["admin:users", "admin:servers", "tokens"],
        "services": ["halyard-e2e"],
    }
]

# The single-user server runs as this (root) process's own user, no system account needed; it
# carries the instance token, so that sim/stop.sh on this state folder finds whatever is left.
# Its configuration and runtime files stay in the state folder, out of the served workspace.
env = simctl.instance_env(HUB_STATE_DIR, instance, os.environ.get("SIM_TASK_SECONDS") or "3")
root = simctl.fresh_root(HUB_STATE_DIR, env)
env["HALYARD_SIM_ROOT"] = root
env["HALYARD_SIM_ACCOUNT_URL"] = os.environ.get("HALYARD_ACCOUNT_URL", "")
c.JupyterHub.spawner_class = "jupyterhub.spawner.SimpleLocalProcessSpawner"
# The user's home, where the server process and so its terminals start, is not the folder it
# serves, as on hubs that serve a project disk: whatever the app types must find its paths in the
# served folder all the same.
home = os.path.join(HUB_STATE_DIR, "home")
os.makedirs(home, mode=0o700, exist_ok=True)
c.SimpleLocalProcessSpawner.home_dir_template = home.replace("{", "{{").replace("}", "}}")
c.Spawner.cmd = [simctl.PYTHON, "-m", "jupyterhub.singleuser"]
c.Spawner.args = simctl.server_options(root)
c.Spawner.environment = {k: v for k, v in env.items() if k not in ("HOME", "USER")}
c.Spawner.ip = "127.0.0.1"
c.Spawner.start_timeout = 120
c.Spawner.http_timeout = 120
