-- Loads a saved Ardour session headless, on the dummy backend, lists the plug-ins it holds and
-- saves the session again: every plug-in then reports the state it took from the session.
--   SESSION_DIR=... SESSION_NAME=... ardour7-lua reload.lua
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no dummy backend")
local session = load_session (os.getenv ("SESSION_DIR"), os.getenv ("SESSION_NAME"))
assert (session, "the session did not load")
for route in Session:get_routes ():iter () do
  local i = 0
  while true do
    local processor = route:nth_plugin (i)
    if processor:isnil () then break end
    print ("plugin", route:name (), processor:to_insert ():plugin (0):unique_id ())
    i = i + 1
  end
end
Session:save_state ("", false, false, false, false, false)
close_session ()
quit ()
