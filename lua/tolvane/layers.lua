-- Layers: tables of rules that are off until turned on, and the list of
-- those on, the last turned on first.

local layers = {}

local Layer = {}
Layer.__index = Layer
layers.Layer = Layer

local active = {}  -- layers on, the last turned on first
layers.active = active

-- A layer of rules already checked: key id -> action; onFn and offFn, when
-- given, are called as it turns on and as it turns off.
function layers.new(byId, onFn, offFn)
  return setmetatable({rules = byId, count = 0, onFn = onFn, offFn = offFn}, Layer)
end

function layers.isLayer(action) return getmetatable(action) == Layer end

function Layer:on()
  self.count = self.count + 1
  if self.count > 1 then return end
  table.insert(active, 1, self)
  if self.onFn then self.onFn() end
end

function Layer:off()
  if self.count == 0 then return end
  self.count = self.count - 1
  if self.count > 0 then return end
  for i, layer in ipairs(active) do
    if layer == self then
      table.remove(active, i)
      break
    end
  end
  if self.offFn then self.offFn() end
end

function Layer:isOn() return self.count > 0 end

return layers
