; A 128K program of the start-up ROM's tests, loaded as CODE at 0x8000 by its BASIC loader and
; started with RANDOMIZE USR 32768. With the BASIC ROM paged in, it marks each RAM bank it can
; page in at 0xC000 (the way 128K programs page: through BANKM); then it pages each in with
; ROM 0 instead and reads the marks back, waiting a frame for each, so the frame interrupt runs
; through ROM 0. Last it fills bank 7's screen and shows it, starts a tone on the AY's channel A
; and runs on, as a game does. What it read is at RESULTS.
BANKM           equ 0x5B5C
FRAMES          equ 0x5C78
PAGING          equ 0x7FFD
AY_SELECT       equ 0xFFFD
AY_WRITE        equ 0xBFFD
BASIC_ROM       equ 0x10
SHADOW_SCREEN   equ 0x08

RESULTS         equ 0x8100          ; the mark read from each bank, in the order of banks
FRAMES_COUNTED  equ RESULTS + 6     ; frames while ROM 0 was in
DONE            equ RESULTS + 7     ; 0x5A when it got to the end

MARK            equ 0xB0            ; plus the bank's number
MARKED          equ 0xE000          ; where, past bank 7's screen
TONE_PERIOD     equ 252             ; about 440 Hz
PATTERN         equ 0xAA
COLOURS         equ 0x16            ; yellow on red

        org 0x8000
start:
        ld hl,banks
        ld b,6
_mark:
        ld a,(BANKM)
        and 0xF8
        or (hl)
        ld (BANKM),a
        call page
        ld a,(hl)
        add a,MARK
        ld (MARKED),a
        inc hl
        djnz _mark

        ld a,(FRAMES)
        ld (FRAMES_COUNTED),a
        ld hl,banks
        ld de,RESULTS
        ld b,6
_read:
        ld a,(hl)                   ; ROM 0, the bank, the normal screen
        call page
        halt
        ld a,(MARKED)
        ld (de),a
        inc hl
        inc de
        djnz _read
        ld a,(FRAMES)
        ld hl,FRAMES_COUNTED
        sub (hl)
        ld (hl),a

        ld a,BASIC_ROM + SHADOW_SCREEN + 7
        ld (BANKM),a
        call page
        ld hl,0xC000
        ld de,0xC001
        ld bc,0x17FF
        ld (hl),PATTERN
        ldir
        ld hl,0xD800
        ld de,0xD801
        ld bc,0x02FF
        ld (hl),COLOURS
        ldir

        ld hl,tone
_register:
        ld a,(hl)
        cp 0xFF
        jr z,_playing
        ld bc,AY_SELECT
        out (c),a
        inc hl
        ld a,(hl)
        ld b,AY_WRITE >> 8
        out (c),a
        inc hl
        jr _register
_playing:
        ld a,0x5A
        ld (DONE),a
_run:
        halt
        jr _run

page:
        push bc
        ld bc,PAGING
        out (c),a
        pop bc
        ret

banks:
        db 0, 1, 3, 4, 6, 7
; Register, value: channel A's tone alone, at full volume.
tone:
        db 0, TONE_PERIOD & 0xFF, 1, TONE_PERIOD >> 8, 7, 0x3E, 8, 15, 0xFF
