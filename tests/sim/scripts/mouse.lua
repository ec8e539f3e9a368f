-- Captures the buttons and the wheel and sends each back where it was made;
-- B presses the left button where the pointer is and never lets it go.
tolv_captureMouse(true)
tolv_captureWheel(true)
function main()
  tolv_waitInput()
  while tolv_inputArray_size() > 0 do
    local vk, sc, up = tolv_inputArray_at(0)
    local kind, x, y, delta = tolv_inputArray_mouse(0)
    tolv_inputArray_erase(0)
    if kind == "button" then tolv_sendVkCode(vk, up, x, y)
    elseif kind then tolv_sendMouseWheel(delta, kind == "hwheel")
    elseif sc == 0x30 then if not up then tolv_sendVkCode(1) end
    else tolv_sendScanCode(sc, up) end
  end
end
