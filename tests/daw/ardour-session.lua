-- One step of the Ardour session test, run by ardour7-lua with the Dummy backend; the step, the
-- session folder and the expected values come from the environment (see ardour-session-test.sh).
-- Each check prints "TARQUEL-FAIL" and a reason when it fails; the step ends with "TARQUEL-DONE".

local step = os.getenv ("TARQUEL_STEP")
local folder = os.getenv ("TARQUEL_SESSION_DIR")
local name = "reopen"
local failures = 0
local opened = nil

local function fail (message)
	failures = failures + 1
	print ("TARQUEL-FAIL " .. message)
end

-- The parameters by their index in the plug-in, as Ardour's controls number them.
local params = { onBypass = 0, inputVol = 1, distortionType = 2, distortion = 3, tone = 4, level = 5, dryWet = 6, oversampling = 7 }

-- Lets the engine run some process cycles (the plug-in reports values to Ardour in its blocks,
-- and Ardour applies its queued values in them), bounded so a stopped engine fails, not hangs.
local function run_cycles ()
	local start = AudioEngine:processed_samples ()
	for _ = 1, 1000 do
		if AudioEngine:processed_samples () - start >= 16384 then return end
		ARDOUR.LuaAPI.usleep (10000)
	end
	fail ("the engine ran no process cycles")
end

local function plugin_processor ()
	local route = Session:route_by_name ("Guitar")
	if route:isnil () then fail ("no track"); return nil end
	local proc = route:nth_plugin (0)
	if proc:isnil () then fail ("no plug-in on the track"); return nil end
	return proc
end

local function choose_program (proc, index)
	local plugin = proc:to_insert ():plugin (0)
	local uri = string.format ("VST3-P:%s:%04d", plugin:unique_id (), index)
	local preset = plugin:preset_by_uri (uri)
	if preset == nil or preset.uri ~= uri then fail ("Ardour lists no program " .. uri); return end
	if not plugin:load_preset (preset) then fail ("Ardour could not load " .. uri) end
	run_cycles ()
end

local function set_values (proc, values)
	for param, value in pairs (values) do
		if not ARDOUR.LuaAPI.set_processor_param (proc, params[param], value) then fail ("could not set " .. param) end
	end
	run_cycles ()
end

-- Ardour's controls show the values.
local function expect_values (proc, values, when)
	for param, value in pairs (values) do
		local shown, ok = ARDOUR.LuaAPI.get_processor_param (proc, params[param], true)
		if not ok or math.abs (shown - value) > 1e-4 then
			fail (string.format ("%s: %s shows %s, expected %s", when, param, tostring (shown), tostring (value)))
		end
	end
end

-- "name=value,name=value" from the environment.
local function values_from (variable)
	local values = {}
	for param, value in string.gmatch (os.getenv (variable) or "", "(%w+)=([%d.]+)") do values[param] = tonumber (value) end
	return values
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if AudioEngine:start (false) ~= 0 then fail ("the Dummy backend did not start") end

local saved = values_from ("TARQUEL_SAVED_VALUES")
local other = values_from ("TARQUEL_OTHER_PROGRAM_VALUES")

if step == "create" then
	-- A track with the plug-in on it, the fifth program chosen from Ardour's list.
	-- Kept for as long as the session is open: a session object Lua collects takes the session with it.
	opened = create_session (folder, name, 48000)
	if opened == nil then fail ("no session created") end
	local tracks = Session:new_audio_track (2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, "Tarquel VR5812", ARDOUR.PluginType.VST3, "")
	if proc:isnil () then
		fail ("Ardour found no Tarquel VR5812 plug-in (VST3_PATH " .. tostring (os.getenv ("VST3_PATH")) .. ")")
	else
		tracks:front ():add_processor_by_index (proc, 0, nil, true)
		run_cycles ()
		choose_program (proc, 4)
	end
elseif step == "set" or step == "check" then
	opened = load_session (folder, name)
	if opened == nil then fail ("the session did not load") end
	local proc = plugin_processor ()
	if proc ~= nil then
		run_cycles ()
		if step == "set" then
			set_values (proc, saved)
			expect_values (proc, saved, "after setting")
		else
			expect_values (proc, saved, "reopened")
			run_cycles ()
			expect_values (proc, saved, "reopened and played")
			choose_program (proc, 1)
			expect_values (proc, other, "another program chosen")
			choose_program (proc, 4)
			expect_values (proc, saved, "the fifth program chosen again")
		end
	end
end

if opened ~= nil then
	if step ~= "check" then Session:save_state ("", false, false, false, false, false) end
	close_session ()
end
print (string.format ("TARQUEL-DONE %s %d", step, failures))
quit ()
