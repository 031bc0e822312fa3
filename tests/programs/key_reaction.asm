; Reacts to SPACE: from the frame in which it first sees the key held it counts LAG frames more,
; then turns the border from white to red in the next frame. With LAG 0 the border changes in
; the frame after the one that saw the key. Runs on the 48K and the 128 alike, from 0x8000,
; with a frame interrupt of its own (IM 2), so no ROM is needed.
VECTORS         equ 0x9000          ; 257 bytes of VECTOR_HIGH
VECTOR_HIGH     equ 0x91
HANDLER         equ 0x9191
WHITE           equ 7
RED             equ 2

        org 0x8000
        jp start
lag:    db 0                        ; 0x8003: frames between seeing the key and the change
seen:   db 0                        ; 0x8004: 1 once the key was seen
border: db WHITE                    ; 0x8005: the colour the border shows
countdown:
        db 0                        ; frames until the change, 0 with none pending

start:
        di
        ld sp,0x8000
        ld hl,VECTORS
        ld de,VECTORS + 1
        ld (hl),VECTOR_HIGH
        ld bc,256
        ldir
        ld a,0xC3                   ; jp interrupt
        ld (HANDLER),a
        ld hl,interrupt
        ld (HANDLER + 1),hl
        ld a,VECTORS / 256
        ld i,a
        im 2
        ei
frame:
        halt
        ld a,(countdown)
        or a
        jr z,show
        dec a
        ld (countdown),a
        jr nz,show
        ld a,RED
        ld (border),a
show:
        ld a,(border)
        out (0xFE),a
        ld a,(seen)
        or a
        jr nz,frame
        ld a,0x7F                   ; the half row of SPACE
        in a,(0xFE)
        rra
        jr c,frame
        ld a,1
        ld (seen),a
        ld a,(lag)
        inc a
        ld (countdown),a
        jr frame

interrupt:
        ei
        reti
