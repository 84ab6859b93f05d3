import math, os
OUT = os.path.dirname(os.path.abspath(__file__))
BLUE = '#1f6fb2'; LBLUE = '#cfe3f6'; ORANGE = '#e8772e'; RED = '#d83b3b'; GREEN = '#2e9a48'
DARK = '#3a3f44'; GRAY = '#8a9099'; PANEL = '#f4f7fb'; BORDER = '#6d7d8d'; YEL = '#f2c230'

def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            + body + '\n</svg>\n')

def path(d, color=BLUE, w=2.5, fill='none', extra=''):
    return f'<path d="{d}" fill="{fill}" stroke="{color}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round" {extra}/>'

def poly(points, color=BLUE, w=2.5):
    d = 'M' + ' L'.join(f'{x:.2f} {y:.2f}' for x, y in points)
    return path(d, color, w)

def wave(x0, x1, yc, amp, cycles, phase=0.0, env=None, color=BLUE, w=2.5, n=64, freq=None):
    pts = []
    for i in range(n + 1):
        t = i / n
        x = x0 + (x1 - x0) * t
        a = amp * (env(t) if env else 1.0)
        ph = freq(t) if freq else 2 * math.pi * cycles * t
        pts.append((x, yc - a * math.sin(ph + phase)))
    return poly(pts, color, w)

def box():
    return f'<rect x="2.5" y="4.5" width="27" height="23" rx="3" fill="{PANEL}" stroke="{BORDER}" stroke-width="1.5"/>' + \
        f'<path d="M4 22.5 H28" stroke="#c3ccd6" stroke-width="1"/>'

def curve(d):
    return box() + path(d, BLUE, 2.5)

def badge(sign, color=ORANGE):
    s = f'<circle cx="24" cy="24" r="6.5" fill="{color}" stroke="#ffffff" stroke-width="1.2"/>'
    s += path('M20.5 24 H27.5', '#ffffff', 2.2)
    if sign == '+':
        s += path('M24 20.5 V27.5', '#ffffff', 2.2)
    return s

def speaker(x=3, color=DARK):
    return f'<path d="M{x} 12 H{x+5} L{x+11} 6 V26 L{x+5} 20 H{x} Z" fill="{color}" stroke="{color}" stroke-width="1.5" stroke-linejoin="round"/>'

def arrow_head(x, y, direction, color, size=4):
    if direction == 'right':
        d = f'M{x-size} {y-size} L{x} {y} L{x-size} {y+size}'
    elif direction == 'left':
        d = f'M{x+size} {y-size} L{x} {y} L{x+size} {y+size}'
    elif direction == 'up':
        d = f'M{x-size} {y+size} L{x} {y} L{x+size} {y+size}'
    else:
        d = f'M{x-size} {y-size} L{x} {y} L{x+size} {y-size}'
    return path(d, color, 2.5)

icons = {}
icons['sinewave'] = wave(3, 29, 16, 10, 2)
stems = ''.join(path(f'M{x} 16 V{16-10*math.sin(2*math.pi*(x-3)/26):.1f}', BLUE, 2) +
                f'<circle cx="{x}" cy="{16-10*math.sin(2*math.pi*(x-3)/26):.1f}" r="2" fill="{ORANGE}"/>' for x in range(4, 30, 4))
icons['resample'] = path('M2 16 H30', GRAY, 1) + stems
icons['selectrange'] = f'<rect x="10" y="3" width="12" height="26" fill="{LBLUE}" stroke="{BLUE}" stroke-width="1.5"/>' + wave(2, 30, 16, 9, 3, w=2)
knobs = [(6, 20), (12, 10), (18, 15), (24, 8)]
icons['equalizer'] = ''.join(path(f'M{x} 4 V28', GRAY, 2) + f'<rect x="{x-3.5}" y="{y-2.5}" width="7" height="5" rx="1.5" fill="{ORANGE}" stroke="{DARK}" stroke-width="1"/>' for x, y in knobs)
icons['lowpass'] = curve('M5 10 H16 C21 10, 22 20, 27 24')
icons['highpass'] = curve('M5 24 C10 20, 11 10, 16 10 H27')
icons['bandpass'] = curve('M5 24 C10 24, 11 9, 16 9 C21 9, 22 24, 27 24')
icons['notch'] = curve('M5 10 H11 C14 10, 14 24, 16 24 C18 24, 18 10, 21 10 H27')
icons['lowshelf'] = curve('M5 9 H11 C15 9, 16 18, 20 18 H27')
icons['highshelf'] = curve('M5 18 H11 C15 18, 16 9, 20 9 H27')
icons['vibrato'] = wave(3, 29, 16, 9, 0, freq=lambda t: 2 * math.pi * (3 * t + 0.35 * math.sin(2 * math.pi * t)), n=96)
def pulse(x, h, color=BLUE):
    return wave(x, x + 6, 16, h, 1.5, color=color, w=2.2)
icons['delay'] = pulse(3, 11) + pulse(12, 7, ORANGE) + pulse(21, 4, ORANGE)
icons['flanger'] = wave(3, 29, 16, 9, 2, color=BLUE) + wave(3, 29, 16, 9, 2, phase=0.8, color=ORANGE, w=2)
icons['invert'] = wave(3, 29, 16, 9, 1.5, color=BLUE) + wave(3, 29, 16, 9, 1.5, phase=math.pi, color=ORANGE, w=2, ) 
icons['normalize'] = path('M3 4.5 H29', RED, 1.5, extra='stroke-dasharray="3 2"') + path('M3 27.5 H29', RED, 1.5, extra='stroke-dasharray="3 2"') + wave(3, 29, 16, 6, 3)
icons['fadein'] = f'<path d="M3 16 L29 4 V28 Z" fill="{LBLUE}"/>' + wave(3, 29, 16, 11, 5, env=lambda t: t, n=120, w=2)
icons['fadeout'] = f'<path d="M3 4 L29 16 L3 28 Z" fill="{LBLUE}"/>' + wave(3, 29, 16, 11, 5, env=lambda t: 1 - t, n=120, w=2)
icons['minus20'] = wave(2, 24, 13, 8, 2) + badge('-')
icons['plus20'] = wave(2, 24, 13, 8, 2) + badge('+')
icons['playandrecord'] = f'<path d="M3 5 L17 14 L3 23 Z" fill="{GREEN}" stroke="#1d6b31" stroke-width="1.2" stroke-linejoin="round"/>' + \
    f'<circle cx="22" cy="21" r="7" fill="{RED}" stroke="#8f1f1f" stroke-width="1.2"/>'
icons['marker'] = wave(2, 30, 18, 7, 2.5, w=2, color=GRAY) + path('M10 4 V29', ORANGE, 2.2) + \
    f'<path d="M10 4 H20 L17 7.5 L20 11 H10 Z" fill="{ORANGE}" stroke="{ORANGE}" stroke-width="1.5" stroke-linejoin="round"/>'
icons['convert'] = poly([(3, 20), (7, 20), (7, 12), (11, 12), (11, 8), (15, 8)], GRAY, 2.2) + \
    path('M17 16 H24', ORANGE, 2.5) + arrow_head(24, 16, 'right', ORANGE) + wave(3, 29, 26, 3, 2, w=1.8) + \
    '' 
icons['convert'] = f'<rect x="2.5" y="6.5" width="11" height="19" rx="2" fill="{PANEL}" stroke="{BORDER}" stroke-width="1.5"/>' + \
    poly([(5, 20), (7, 20), (7, 14), (9, 14), (9, 11), (11, 11)], GRAY, 1.8) + \
    f'<rect x="18.5" y="6.5" width="11" height="19" rx="2" fill="{PANEL}" stroke="{BORDER}" stroke-width="1.5"/>' + \
    wave(20, 28, 16, 5, 1, w=1.8) + path('M12 16 H19', ORANGE, 2.5) + arrow_head(19, 16, 'right', ORANGE, 3)
icons['resume'] = f'<rect x="4" y="6" width="5" height="20" rx="1" fill="{GRAY}"/>' + \
    f'<path d="M13 6 L28 16 L13 26 Z" fill="{GREEN}" stroke="#1d6b31" stroke-width="1.2" stroke-linejoin="round"/>'
icons['mix'] = wave(2, 30, 16, 10, 1.5, color=BLUE) + wave(2, 30, 16, 6, 3, color=ORANGE, w=2)
icons['toolbar'] = f'<rect x="2.5" y="9.5" width="27" height="13" rx="2" fill="{PANEL}" stroke="{BORDER}" stroke-width="1.5"/>' + \
    ''.join(f'<rect x="{x}" y="12" width="6" height="8" rx="1" fill="{c}"/>' for x, c in ((5, BLUE), (13, ORANGE), (21, GREEN)))
icons['burn'] = f'<circle cx="14" cy="18" r="11" fill="#dfe4ea" stroke="{BORDER}" stroke-width="1.5"/>' + \
    f'<circle cx="14" cy="18" r="6" fill="none" stroke="#b9c7d6" stroke-width="3"/>' + \
    f'<circle cx="14" cy="18" r="2.2" fill="#ffffff" stroke="{BORDER}" stroke-width="1"/>' + \
    f'<path d="M24 3 C30 9, 30 14, 25.5 16 C21 14, 21 10, 24 3 Z" fill="{ORANGE}" stroke="{RED}" stroke-width="1.2"/>' + \
    f'<path d="M25 9 C27 12, 27 13.5, 25.3 14.5 C24 13.5, 24 12, 25 9 Z" fill="{YEL}"/>'
icons['openwith'] = f'<path d="M5 3.5 H16 L21 8.5 V28.5 H5 Z" fill="#ffffff" stroke="{BORDER}" stroke-width="1.5" stroke-linejoin="round"/>' + \
    wave(7, 19, 18, 4, 1.5, w=1.8) + path('M17 22 H29', ORANGE, 2.5) + arrow_head(29, 22, 'right', ORANGE)
icons['toolbox'] = f'<path d="M11 10 V6.5 H21 V10" fill="none" stroke="{DARK}" stroke-width="2.2"/>' + \
    f'<rect x="3" y="10" width="26" height="17" rx="2" fill="{RED}" stroke="#8f1f1f" stroke-width="1.5"/>' + \
    f'<rect x="3" y="15" width="26" height="3" fill="#8f1f1f"/><rect x="13.5" y="14" width="5" height="5" rx="1" fill="{YEL}"/>'
icons['pastefromfile'] = f'<rect x="3.5" y="5.5" width="16" height="22" rx="2" fill="#c99a5b" stroke="#7c5a2c" stroke-width="1.5"/>' + \
    f'<rect x="7.5" y="3.5" width="8" height="4" rx="1" fill="{GRAY}"/>' + \
    f'<path d="M13.5 11.5 H23 L28.5 17 V29.5 H13.5 Z" fill="#ffffff" stroke="{BORDER}" stroke-width="1.5" stroke-linejoin="round"/>' + wave(15, 27, 22, 3.5, 1.5, w=1.8)
icons['mixfromfile'] = f'<path d="M4 3.5 H16 L22 9.5 V28.5 H4 Z" fill="#ffffff" stroke="{BORDER}" stroke-width="1.5" stroke-linejoin="round"/>' + \
    wave(6, 20, 17, 5, 1.5, w=1.8) + wave(6, 20, 17, 3, 3, color=ORANGE, w=1.5) + badge('+', GREEN)
icons['removesilence'] = wave(2, 11, 16, 9, 1.5, w=2) + wave(21, 30, 16, 9, 1.5, w=2) + path('M11 16 H21', GRAY, 1.5, extra='stroke-dasharray="2 2"') + \
    arrow_head(14, 10, 'right', ORANGE, 3) + arrow_head(18, 22, 'left', ORANGE, 3)
icons['makesilent'] = f'<rect x="10" y="3" width="12" height="26" fill="{LBLUE}"/>' + wave(2, 10, 16, 9, 1, w=2) + \
    path('M10 16 H22', ORANGE, 2.5) + wave(22, 30, 16, 9, 1, w=2)
icons['stoprecord'] = f'<rect x="6" y="6" width="20" height="20" rx="2" fill="{RED}" stroke="#8f1f1f" stroke-width="1.5"/>' + \
    f'<rect x="11" y="11" width="10" height="10" fill="#ffffff"/>'
def letter_L(x, y):
    return path(f'M{x} {y} V{y+10} H{x+6}', '#ffffff', 2.4)
def letter_R(x, y):
    return path(f'M{x} {y+10} V{y} H{x+4} C{x+7} {y}, {x+7} {y+5}, {x+4} {y+5} H{x} M{x+3} {y+5} L{x+6.5} {y+10}', '#ffffff', 2.2)
icons['left'] = speaker(2) + f'<circle cx="23" cy="16" r="8" fill="{BLUE}"/>' + letter_L(21, 11)
icons['right'] = speaker(2) + f'<circle cx="23" cy="16" r="8" fill="{ORANGE}"/>' + letter_R(20, 11)
icons['agc'] = f'<path d="M3.5 24 A12.5 12.5 0 0 1 28.5 24" fill="{PANEL}" stroke="{BORDER}" stroke-width="1.5"/>' + \
    path('M6 24 A10 10 0 0 1 12 14.5', GREEN, 3) + path('M12 14.5 A10 10 0 0 1 22 14.5', YEL, 3) + path('M22 14.5 A10 10 0 0 1 26 24', RED, 3) + \
    path('M16 24 L21 13', DARK, 2.2) + f'<circle cx="16" cy="24" r="2.5" fill="{DARK}"/>' + path('M3 28.5 H29', BORDER, 1.5)
icons['volume'] = speaker(2) + path('M17 11 C19.5 13.5, 19.5 18.5, 17 21', BLUE, 2.2) + path('M20.5 7.5 C25.5 12.5, 25.5 19.5, 20.5 24.5', BLUE, 2.2) + \
    path('M28 8 V14 M25 11 H31', GREEN, 2) + path('M25 22 H31', RED, 2)
bars = [(5, 14), (9, 8), (13, 11), (17, 6), (21, 13), (25, 17)]
icons['fft'] = box() + ''.join(f'<rect x="{x}" y="{y}" width="3" height="{22-y}" fill="{BLUE if i % 2 == 0 else ORANGE}"/>' for i, (x, y) in enumerate(bars))
icons['inssilence'] = wave(2, 12, 18, 8, 1.5, w=2) + path('M12 18 H20', ORANGE, 2.5) + wave(20, 30, 18, 8, 1.5, w=2) + \
    path('M16 3 V11', GREEN, 2.5) + arrow_head(16, 11, 'down', GREEN, 3.5)
icons['amplify'] = f'<path d="M9 5 L25 16 L9 27 Z" fill="{PANEL}" stroke="{DARK}" stroke-width="2" stroke-linejoin="round"/>' + \
    wave(1, 9, 16, 2.5, 1, w=1.8) + wave(23, 31, 16, 5, 1, w=1.8, color=ORANGE) + path('M12 16 H16 M14 14 V18', DARK, 1.8)
icons['envelope'] = wave(2, 30, 17, 9, 5, env=lambda t: math.sin(math.pi * t) ** 0.7, n=140, w=1.6, color=GRAY) + \
    poly([(2, 26), (8, 8), (20, 11), (30, 26)], ORANGE, 2) + \
    ''.join(f'<rect x="{x-2}" y="{y-2}" width="4" height="4" fill="#ffffff" stroke="{ORANGE}" stroke-width="1.5"/>' for x, y in ((8, 8), (20, 11)))
icons['chorus'] = wave(3, 29, 16, 10, 1.5, color=BLUE) + wave(3, 29, 16, 10, 1.5, phase=0.6, color=ORANGE, w=2) + wave(3, 29, 16, 10, 1.5, phase=1.2, color=GREEN, w=1.8)
import random
random.seed(7)
noise = [(3 + i, 16 + random.uniform(-9, 9)) for i in range(0, 27, 2)]
icons['addnoise'] = poly(noise, GRAY, 1.8) + badge('+', GREEN)
icons['pitch'] = f'<ellipse cx="10" cy="24" rx="5" ry="3.8" fill="{DARK}" transform="rotate(-20 10 24)"/>' + path('M14.5 23 V5 C17 8, 21 9, 21 13', DARK, 2.2) + \
    path('M26 4 V13', GREEN, 2.2) + arrow_head(26, 4, 'up', GREEN, 3) + path('M26 19 V28', RED, 2.2) + arrow_head(26, 28, 'down', RED, 3)
icons['trim'] = f'<rect x="2" y="4" width="7" height="24" fill="#e3e6ea"/><rect x="23" y="4" width="7" height="24" fill="#e3e6ea"/>' + \
    wave(2, 30, 16, 9, 3, w=2) + path('M9 3 V29 M23 3 V29', ORANGE, 2.5)
icons['reverse'] = wave(3, 29, 12, 7, 1.5, env=lambda t: 1 - t, w=2, n=80) + path('M5 25 H28', ORANGE, 2.5) + arrow_head(5, 25, 'left', ORANGE)
icons['tag'] = f'<path d="M4 4.5 H15 L28 17.5 L17.5 28 L4 15 Z" fill="{YEL}" stroke="#a07c10" stroke-width="1.6" stroke-linejoin="round"/>' + \
    f'<circle cx="9.5" cy="10" r="2.2" fill="#ffffff" stroke="#a07c10" stroke-width="1.2"/>'
# Transport and zoom, drawn for desktops whose theme lacks them.
icons['play'] = f'<path d="M8 5 L26 16 L8 27 Z" fill="{GREEN}" stroke="#1d6b31" stroke-width="1.5" stroke-linejoin="round"/>'
icons['pause'] = f'<rect x="7" y="6" width="6.5" height="20" rx="1" fill="{BLUE}"/><rect x="18.5" y="6" width="6.5" height="20" rx="1" fill="{BLUE}"/>'
icons['stop'] = f'<rect x="7" y="7" width="18" height="18" rx="2" fill="{DARK}"/>'
icons['record'] = f'<circle cx="16" cy="16" r="10" fill="{RED}" stroke="#8f1f1f" stroke-width="1.5"/>'
def magnifier(sign):
    s = f'<circle cx="13" cy="13" r="9" fill="{PANEL}" stroke="{DARK}" stroke-width="2.5"/>' + path('M19.5 19.5 L28 28', DARK, 4)
    if sign in '+-':
        s += path('M9 13 H17', BLUE, 2.5)
    if sign == '+':
        s += path('M13 9 V17', BLUE, 2.5)
    if sign == '1':
        s += path('M11 9.5 L13.5 8 V18', BLUE, 2.2)
    return s
icons['zoomin'] = magnifier('+'); icons['zoomout'] = magnifier('-'); icons['zoom100'] = magnifier('1')
icons['first'] = path('M7 6 V26', DARK, 3) + f'<path d="M25 6 L11 16 L25 26 Z" fill="{BLUE}"/>'
icons['last'] = path('M25 6 V26', DARK, 3) + f'<path d="M7 6 L21 16 L7 26 Z" fill="{BLUE}"/>'
icons['sonvia'] = f'<rect x="1.5" y="1.5" width="29" height="29" rx="6" fill="{BLUE}"/>' + wave(5, 27, 16, 8, 2, color='#ffffff', w=2.8) + \
    f'<circle cx="25" cy="8" r="3" fill="{ORANGE}"/>'

# Small images of the window (shown at 8-16 pixels): simple, bold shapes.
def small(body):
    return body
icons['small-first'] = path('M8 7 V25', DARK, 4) + f'<path d="M26 6 L12 16 L26 26 Z" fill="{DARK}"/>'
icons['small-last'] = path('M24 7 V25', DARK, 4) + f'<path d="M6 6 L20 16 L6 26 Z" fill="{DARK}"/>'
icons['small-collapse'] = f'<path d="M5 22 L16 10 L27 22 Z" fill="{DARK}"/>'
icons['small-expand'] = f'<path d="M5 10 L16 22 L27 10 Z" fill="{DARK}"/>'
icons['small-close'] = path('M8 8 L24 24 M24 8 L8 24', DARK, 4.5)
icons['small-bumpleft'] = f'<path d="M24 5 L8 16 L24 27 Z" fill="{BLUE}"/>'
icons['small-bumpright'] = f'<path d="M8 5 L24 16 L8 27 Z" fill="{BLUE}"/>'
icons['small-speakerleft'] = speaker(3) + path('M19 11 C21.5 13.5, 21.5 18.5, 19 21', DARK, 2.4)
icons['small-speakerright'] = '<g transform="translate(32 0) scale(-1 1)">' + speaker(3) + path('M19 11 C21.5 13.5, 21.5 18.5, 19 21', DARK, 2.4) + '</g>'


# Standard actions, drawn for desktops whose icon theme lacks them.
def page(x=6, y=3.5, w=20, h=25, fold=6, fill='#ffffff'):
    return (f'<path d="M{x} {y} H{x+w-fold} L{x+w} {y+fold} V{y+h} H{x} Z" fill="{fill}" stroke="{BORDER}" '
            f'stroke-width="1.5" stroke-linejoin="round"/>' + path(f'M{x+w-fold} {y} V{y+fold} H{x+w}', BORDER, 1.2))
def floppy(color=BLUE):
    return (f'<rect x="4" y="4" width="24" height="24" rx="2" fill="{color}"/>'
            f'<rect x="9" y="4" width="14" height="9" fill="#e8eef5"/><rect x="18" y="5.5" width="3" height="6" fill="{color}"/>'
            f'<rect x="8" y="17" width="16" height="11" fill="#ffffff"/>')
def folder():
    return (f'<path d="M3 8 H12 L14.5 10.5 H29 V27 H3 Z" fill="#e3b341" stroke="#9c7412" stroke-width="1.5" stroke-linejoin="round"/>'
            f'<path d="M3 14 H29" stroke="#9c7412" stroke-width="1.2"/>')
def curved_arrow(mirror):
    body = path('M8 20 C8 11, 20 9, 25 15', BLUE, 3) + f'<path d="M27 9 L26.5 18 L18.5 15.5 Z" fill="{BLUE}"/>'
    return f'<g transform="translate(32 0) scale(-1 1)">{body}</g>' if mirror else body
icons['new'] = page() + f'<circle cx="24" cy="8" r="5" fill="{YEL}" stroke="#a07c10" stroke-width="1"/>'
icons['open'] = folder() + page(9, 5, 14, 11, 4)
icons['open'] = page(9, 3, 15, 14, 4) + folder()
icons['save'] = floppy()
icons['saveas'] = floppy() + f'<path d="M19 27 L29 17 L31 19 L21 29 L18 30 Z" fill="{ORANGE}" stroke="#8a4513" stroke-width="1"/>'
icons['saveselection'] = floppy() + f'<rect x="10" y="19" width="12" height="7" fill="{LBLUE}" stroke="{BLUE}" stroke-width="1"/>'
icons['savecustom'] = floppy() + f'<circle cx="24" cy="24" r="6" fill="{GRAY}" stroke="#ffffff" stroke-width="1"/><circle cx="24" cy="24" r="2.2" fill="#ffffff"/>'
icons['close'] = page() + f'<circle cx="22" cy="22" r="7" fill="{RED}"/>' + path('M19 19 L25 25 M25 19 L19 25', '#ffffff', 2.2)
icons['exit'] = f'<path d="M4 4 H18 V28 H4 Z" fill="#8b5a2b" stroke="#5a3a1a" stroke-width="1.5"/>' + \
    path('M14 16 H29', RED, 3) + arrow_head(29, 16, 'right', RED, 5)
icons['properties'] = page() + path('M10 12 H22 M10 17 H22 M10 22 H18', GRAY, 2)
icons['undo'] = curved_arrow(True)
icons['redo'] = curved_arrow(False)
icons['cut'] = path('M10 4 L20 21 M22 4 L12 21', DARK, 2.4) + \
    f'<circle cx="10" cy="25" r="4" fill="none" stroke="{RED}" stroke-width="2.4"/><circle cx="22" cy="25" r="4" fill="none" stroke="{RED}" stroke-width="2.4"/>'
icons['copy'] = page(4, 3, 16, 20, 5) + page(12, 9, 16, 20, 5)
icons['paste'] = f'<rect x="4.5" y="5.5" width="18" height="23" rx="2" fill="#c99a5b" stroke="#7c5a2c" stroke-width="1.5"/>' + \
    f'<rect x="9" y="3.5" width="9" height="4" rx="1" fill="{GRAY}"/>' + page(13, 12, 15, 17, 4)
icons['delete'] = path('M8 8 L24 24 M24 8 L8 24', RED, 5)
icons['help'] = f'<circle cx="16" cy="16" r="13" fill="{BLUE}"/>' + path('M11.5 12.5 C11.5 7, 20.5 7, 20.5 12 C20.5 15.5, 16 15.5, 16 19.5', '#ffffff', 3) + \
    f'<circle cx="16" cy="24.5" r="2" fill="#ffffff"/>'
icons['about'] = f'<circle cx="16" cy="16" r="13" fill="{BLUE}"/><circle cx="16" cy="9.5" r="2.2" fill="#ffffff"/>' + path('M16 14.5 V24', '#ffffff', 3.5)
icons['fileinfo'] = page() + f'<circle cx="21" cy="21" r="7" fill="{BLUE}"/><circle cx="21" cy="17.5" r="1.4" fill="#ffffff"/>' + path('M21 20.5 V25', '#ffffff', 2.2)
icons['player'] = f'<rect x="3.5" y="5.5" width="25" height="21" rx="3" fill="{DARK}"/><rect x="6" y="8" width="20" height="10" rx="1" fill="#9fd3a8"/>' + \
    wave(7, 25, 13, 3, 2, color=DARK, w=1.5) + f'<path d="M13 20.5 L19 22.5 L13 24.5 Z" fill="#ffffff"/>'
icons['selectnumber'] = wave(2, 30, 18, 8, 2, color=GRAY, w=1.8) + path('M20 3 V29', ORANGE, 2.2) + path('M8 6 H18', ORANGE, 2.2) + arrow_head(18, 6, 'right', ORANGE, 3)
icons['camera'] = f'<rect x="3" y="9" width="26" height="18" rx="3" fill="{DARK}"/><rect x="10" y="6" width="9" height="5" rx="1" fill="{DARK}"/>' + \
    f'<circle cx="16" cy="18" r="6" fill="#dfe4ea" stroke="#ffffff" stroke-width="1.5"/><circle cx="16" cy="18" r="3" fill="{BLUE}"/>'
icons['music'] = f'<ellipse cx="9" cy="24" rx="5" ry="3.8" fill="{BLUE}"/><ellipse cx="23" cy="21" rx="5" ry="3.8" fill="{BLUE}"/>' + \
    path('M13.5 23 V7 L27.5 4 V20', BLUE, 2.4)
icons['selectall'] = f'<rect x="3" y="5" width="26" height="22" fill="{LBLUE}" stroke="{BLUE}" stroke-width="1.5" stroke-dasharray="3 2"/>' + wave(4, 28, 16, 7, 2, w=2)
icons['selectnone'] = f'<rect x="3" y="5" width="26" height="22" fill="none" stroke="{GRAY}" stroke-width="1.5" stroke-dasharray="3 2"/>' + wave(4, 28, 16, 7, 2, w=2, color=GRAY)
icons['volume1'] = speaker(2) + path('M17 11 C19.5 13.5, 19.5 18.5, 17 21', BLUE, 2.2) + path('M20.5 7.5 C25.5 12.5, 25.5 19.5, 20.5 24.5', BLUE, 2.2) + \
    path('M24 4 C31 11, 31 21, 24 28', BLUE, 2.2)
icons['volume2'] = f'<rect x="11" y="3" width="10" height="16" rx="5" fill="{DARK}"/>' + path('M7 14 C7 25, 25 25, 25 14 M16 23 V28 M11 28.5 H21', DARK, 2.2)
icons['volume3'] = f'<rect x="2.5" y="8.5" width="27" height="15" rx="1.5" fill="#2f8f5b" stroke="#1b5e3a" stroke-width="1.2"/>' + \
    ''.join(f'<rect x="{x}" y="11" width="4" height="4" fill="{DARK}"/>' for x in (6, 12)) + \
    f'<circle cx="22" cy="16" r="4" fill="{DARK}"/>' + ''.join(f'<rect x="{x}" y="23.5" width="2" height="4" fill="{YEL}"/>' for x in range(5, 28, 4))

for name, body in icons.items():
    with open(os.path.join(OUT, name + '.svg'), 'w') as f:
        f.write(svg(body))
# The resource list names every picture the program loads: ours and the ones drawn by hand
# (pad/). Each drawing missing from it gets its line among the icons, in order; every other
# line stays as it is, and a list that names them all is left untouched.
QRC = os.path.join(OUT, '..', 'sonvia.qrc')
if os.path.exists(QRC):
    with open(QRC) as f:
        lines = f.read().splitlines(keepends=True)
else:
    lines = ['<!DOCTYPE RCC>\n', '<RCC version="1.0">\n', '  <qresource prefix="/">\n', '  </qresource>\n', '</RCC>\n']
def entry(line):
    line = line.strip()
    return line[len('<file>'):-len('</file>')] if line.startswith('<file>') and line.endswith('</file>') else None
listed = {entry(l) for l in lines if entry(l)}
missing = sorted(f'icons/{n}.svg' for n in icons if f'icons/{n}.svg' not in listed)
for name in missing:
    at = next((i for i, l in enumerate(lines) if entry(l) and entry(l).startswith('icons/') and entry(l) > name), None)
    if at is None:
        at = next(i for i, l in enumerate(lines) if l.strip() == '</qresource>')
        icons_at = [i for i, l in enumerate(lines) if entry(l) and entry(l).startswith('icons/')]
        if icons_at:
            at = icons_at[-1] + 1
    lines.insert(at, f'    <file>{name}</file>\n')
if missing or not os.path.exists(QRC):
    with open(QRC, 'w') as f:
        f.writelines(lines)
print(len(icons), 'drawings;', len(missing), 'added to', os.path.normpath(QRC))
