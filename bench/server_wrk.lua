-- wrk script for the game server benchmark: posts the forms of the file $TB_FORMS (one per line)
-- to $TB_PATH with the session token $TB_TOKEN. Each wrk thread takes every $TB_THREADS-th line,
-- so no two requests share a form (and so a "uuid") until the file is used up; a file of fewer
-- lines than threads is used whole by every thread.
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
end

function init(args)
  local step = tonumber(os.getenv("TB_THREADS") or "1")
  local all = {}
  for line in io.lines(os.getenv("TB_FORMS")) do all[#all + 1] = line end
  forms = {}
  if #all < step then
    forms = all
  else
    for i = id + 1, #all, step do forms[#forms + 1] = all[i] end
  end
  index = 1
  path = os.getenv("TB_PATH")
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
  wrk.headers["APP"] = "2"
  wrk.headers["Token"] = os.getenv("TB_TOKEN")
  wrk.headers["languageCode"] = "1"
  wrk.headers["appVersion"] = "0.1.0"
end

function request()
  local body = forms[index]
  index = index + 1
  if index > #forms then index = 1 end
  return wrk.format(nil, path, nil, body)
end
